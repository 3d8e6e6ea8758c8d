// The commands that only read a database see it as the window's open does: a change that a
// crash interrupted is undone first, where anything may be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/lock_holder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;

// The program's standard output and error for a command line.
std::string RunMusik(const std::vector<std::string>& args) {
  const testing::ProgramRun run = testing::RunProgram(MUSIK_PROGRAM, args);
  return run.out + run.err;
}

class SettleForReadingTest : public testing::TempDirTest {
 protected:
  // Three cards and a fourth whose save a crash stopped after its card record was written.
  CardDatabase BuildHalfDone() {
    const CardDatabase db = testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0},
                                                                      {.titel = "Blues", .record_number = 2},
                                                                      {.titel = "Zugabe", .record_number = 1}});
    before_ = {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
    testing::LeaveHalfDoneNewCard(db);
    return db;
  }
  std::vector<std::vector<uint8_t>> Files(const CardDatabase& db) const {
    return {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  }
  std::vector<std::vector<uint8_t>> before_;
};

TEST_F(SettleForReadingTest, InfoExportAndThePreviewSeeTheDatabaseSettled) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string expected;  // a line of the output
  } cases[] = {
      {"info", {"info", "jazz.MUS"}, "Unerreichbare S\u00e4tze: 0\n"},
      {"export", {"export", "jazz.MUS", "-o", "liste.txt"}, ""},
      {"preview", {"import", "liste.txt", "jazz.MUS", "--vorschau"}, "3 Karten k\u00e4men hinzu, davon 3 doppelt"},
  };
  for (const auto& c : cases) {
    const CardDatabase db = BuildHalfDone();
    const std::string out = RunMusik(c.args);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << ": " << out;
    EXPECT_FALSE(std::filesystem::exists(JournalPath(db))) << c.name;
    EXPECT_EQ(Files(db), before_) << c.name;
    if (std::string(c.name) == "export") EXPECT_EQ(ReadBytes(Path("liste.txt")).size() > 0, true);
  }
}

// Where nothing may be written the change stays and the reader says it is pending; while
// another copy of the program holds the database, that copy has settled it.
TEST_F(SettleForReadingTest, WhereNothingMayBeWrittenThePendingChangeIsNamed) {
  const CardDatabase db = BuildHalfDone();
  const auto half_done = Files(db);
  InjectOpenFault(RealPath(db.idx) + kTempMarker + "lock", EROFS, EROFS);
  std::string notice;
  try {
    SettleForReading(db);
  } catch (const IoError& e) {
    notice = e.what();
  }
  InjectOpenFault("", 0, 0);
  EXPECT_EQ(notice, UnsettledNotice(JournalPath(db)));
  EXPECT_EQ(Files(db), half_done);
  {
    const testing::LockHolder other(db);
    EXPECT_NO_THROW(SettleForReading(db));
  }
  EXPECT_EQ(Files(db), before_);
}

}  // namespace
}  // namespace musik
