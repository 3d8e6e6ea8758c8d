// A working folder the user may not write: a deletion without a safety copy works there, one
// with it and a restore say why they cannot.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/card_maintenance.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;
using Keys = std::vector<std::string>;

class SafetyFolderTest : public testing::TempDirTest {
 protected:
  void TearDown() override {
    InjectOpenFault("", 0, 0);
    testing::TempDirTest::TearDown();
  }
  std::vector<std::vector<uint8_t>> Files(const CardDatabase& db) const {
    return {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  }
  std::vector<std::vector<uint8_t>> SafetyCopy() const {
    return {ReadBytes(kSafetyCardFile), ReadBytes(kSafetyIndexFile), ReadBytes(kSafetyTagFile),
            ReadBytes(kSafetyTracksFile)};
  }
};

// The lock file of the safety copy can be neither created nor found, as in a folder the user
// may not write, while a safety copy from an earlier deletion lies there.
TEST_F(SafetyFolderTest, ADeletionWithoutASafetyCopyNeedsNoWritableWorkingFolder) {
  const CardDatabase db =
      testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0},
                                                {.titel = "Blues", .record_number = 1},
                                                {.titel = "Coda", .record_number = 2},
                                                {.titel = "Zugabe", .record_number = 3}});
  ASSERT_EQ(DeleteCardAt(db, 0, true), 0);  // the safety copy of "Adagio"
  const auto copy = SafetyCopy();
  InjectOpenFault(RealPath(kSafetyIndexFile) + kTempMarker + "lock", EACCES, ENOENT);

  EXPECT_EQ(DeleteCardAt(db, 0, false), 0);  // "Blues" goes
  EXPECT_EQ(SafetyCopy(), copy);
  EXPECT_TRUE(SafetyCopyPresent());

  const std::string notice = "Die Sicherheitskopie kann im Arbeitsordner \u201e" +
                             std::filesystem::current_path().string() +
                             "\u201c nicht angelegt werden: Dateizugriff verweigert";
  const auto before = Files(db);
  for (const auto& [what, op] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"deletion with a safety copy", [&] { DeleteCardAt(db, 0, true); }},
           {"restore", [&] { RestoreSafetyCopy(db); }}}) {
    try {
      op();
      ADD_FAILURE() << "the " << what << " went ahead";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kAccessDenied) << what;
      EXPECT_EQ(e.what(), notice) << what;
    }
    EXPECT_EQ(Files(db), before) << what;
    EXPECT_EQ(SafetyCopy(), copy) << what;
  }
  InjectOpenFault("", 0, 0);
  EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Coda", "Zugabe"}));
}

}  // namespace
}  // namespace musik
