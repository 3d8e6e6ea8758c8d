#include "tools/database_check.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "store/journal_codec.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"
#include "tools/database_repair.h"

namespace musik {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using Kind = DatabaseProblem::Kind;

class DatabaseCheckTest : public testing::TempDirTest {
 protected:
  // Positions 0, 1, 2 name records 0, 2, 1. The byte offsets in the fault table count on this
  // layout, so changing the cards or their numbers means working those out again.
  CardDatabase Build() {
    const std::vector<Track> tracks = {{"Eins", "Band", "3:00"}, {"Zwei", "Band", "4:00"}};
    return testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0, .tracks = tracks},
                                                     {.titel = "Blues", .record_number = 2},
                                                     {.titel = "Zugabe", .record_number = 1, .tracks = tracks}});
  }
  // A snapshot of all four files, so that two of them can be compared to show that no byte
  // changed.
  std::vector<std::vector<uint8_t>> Files(const CardDatabase& db) const {
    return {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  }
};

// Sets the bytes at `offset` of a file.
void Patch(const std::string& path, std::size_t offset, std::vector<uint8_t> bytes) {
  std::vector<uint8_t> file = ReadBytes(path);
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
  WriteBytes(path, file);
}
std::vector<uint8_t> Int32(int32_t v) {
  std::vector<uint8_t> b(4);
  PutInt32(b.data(), v);
  return b;
}
// Reads or writes `bytes` at `offset` of a file without reading the rest (a sparse file stays
// sparse).
std::vector<uint8_t> ReadRangeOf(const std::string& path, int64_t offset, std::size_t size) {
  std::vector<uint8_t> bytes(size);
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), size, static_cast<off_t>(offset));
  if (fd >= 0) ::close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}
void WriteAt(const std::string& path, int64_t offset, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}
void Resize(const std::string& path, std::size_t size) {
  std::vector<uint8_t> file = ReadBytes(path);
  file.resize(size);
  WriteBytes(path, file);
}

// The record numbers the window can reach: the entries 0..LastIndex that the files hold and
// whose card is in the .MUS.
std::set<int32_t> Reachable(const CardDatabase& db) {
  const std::vector<uint8_t> idx = ReadBytes(db.idx);
  const std::vector<uint8_t> tag = ReadBytes(db.tag);
  // The division drops a partial record at the end: 3 * 388 + 10 bytes still count as 3 cards.
  const int64_t cards = static_cast<int64_t>(ReadBytes(db.mus).size() / CardRecord::kSize);
  // A .TAG too short for its number gives -1, so the loop does not run and nothing is reachable.
  const int64_t last = tag.size() >= 4 ? GetInt32(tag.data()) : -1;
  std::set<int32_t> reachable;
  // Both limits are needed, since the last index may be damaged. With 7 in a 165-byte index, the
  // loop stops after position 2 because a fourth entry would need 220 bytes.
  for (int64_t p = 0; p <= last && (p + 1) * 55 <= static_cast<int64_t>(idx.size()); ++p) {
    const int32_t n = GetInt32(idx.data() + p * 55 + 51);
    if (n >= 0 && n < cards) reachable.insert(n);
  }
  return reachable;
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The kind is the one problem that the damage must lead to.
struct Fault {
  const char* name;
  Kind kind;
  std::function<void(const CardDatabase&)> damage;
};

// A failing case names its fault instead of the parameter's bytes.
void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

class FaultTest : public DatabaseCheckTest, public ::testing::WithParamInterface<Fault> {};

// Each fault on its own is found exactly once; the repair then leaves a database that the
// check calls clean, that opens and reads card by card, and that reaches every card the
// damaged one reached.
TEST_P(FaultTest, IsFoundAloneAndRepaired) {
  const CardDatabase db = Build();
  GetParam().damage(db);
  // Taken after the damage on purpose: a card whose only entry was ruined is not demanded back,
  // but the repair may not lose any other.
  const std::set<int32_t> before = Reachable(db);

  const Diagnosis found = DiagnoseDatabase(db);
  std::string lines;
  for (const DatabaseProblem& p : found.problems) lines += ProblemLine(p) + "\n";
  // Has to stop the test on a mismatch, because the next line reads the first problem. The
  // collected lines show what else was found.
  ASSERT_EQ(found.problems.size(), 1u) << lines;
  EXPECT_EQ(found.problems[0].kind, GetParam().kind) << ProblemLine(found.problems[0]);

  EXPECT_FALSE(RepairDatabase(db).empty());
  for (const DatabaseProblem& p : DiagnoseDatabase(db).problems) ADD_FAILURE() << ProblemLine(p);
  testing::ExpectConsistent(db);
  const std::set<int32_t> after = Reachable(db);
  // Only a loss counts as a failure; the repair may make further records reachable.
  for (int32_t n : before) EXPECT_TRUE(after.count(n)) << "Satz " << n;
  // A second run finds nothing more to do and changes no byte.
  const auto files = Files(db);
  EXPECT_TRUE(RepairDatabase(db).empty());
  EXPECT_EQ(Files(db), files);
}

// Each fault must break one rule only. Cutting the .DAT to two lists hurts just Blues, whose
// record 2 would be the third. A key length of 51 is one too many, as the length byte and 50
// characters fill the 51 bytes before the record number. The row count at byte 5802 belongs to
// record 1, and two 0xFF bytes read as -1.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        Fault{"KeyOrder", Kind::kKeyOrder,
              [](const CardDatabase& db) {  // "Blues" before "Adagio"
                // Key and record number move together, so both entries still name their own cards
                // and only the order is wrong. The last letter of "Adagio" stays behind in byte 6,
                // beyond the new length of 5.
                Patch(db.idx, 0, {5, 'B', 'l', 'u', 'e', 's'});
                Patch(db.idx, 51, Int32(2));
                Patch(db.idx, 55, {6, 'A', 'd', 'a', 'g', 'i', 'o'});
                Patch(db.idx, 55 + 51, Int32(0));
              }},
        Fault{"PastEndOfCards", Kind::kPastEndOfCards, [](const CardDatabase& db) { Patch(db.idx, 55 + 51, Int32(9)); }},
        Fault{"NegativeRecord", Kind::kPastEndOfCards, [](const CardDatabase& db) { Patch(db.idx, 51, Int32(-1)); }},
        Fault{"PastEndOfTracks", Kind::kPastEndOfTracks,
              [](const CardDatabase& db) { Resize(db.dat, 2 * TrackListRecord::kSize); }},
        Fault{"DuplicateRecord", Kind::kDuplicateRecord,
              [](const CardDatabase& db) { Patch(db.idx, 2 * 55 + 51, Int32(0)); }},
        Fault{"LastIndexBelow", Kind::kLastIndex, [](const CardDatabase& db) { Patch(db.tag, 0, Int32(-5)); }},
        Fault{"LastIndexBeyond", Kind::kLastIndex, [](const CardDatabase& db) { Patch(db.tag, 0, Int32(7)); }},
        Fault{"CardLengthByte", Kind::kLengthByte, [](const CardDatabase& db) { Patch(db.mus, 388 + 53, {60}); }},
        Fault{"KeyLengthByte", Kind::kLengthByte, [](const CardDatabase& db) { Patch(db.idx, 55, {51}); }},
        Fault{"TrackLengthByte", Kind::kLengthByte,
              [](const CardDatabase& db) { Patch(db.dat, TrackTimeOffset(2), {9}); }},
        Fault{"RowCountHigh", Kind::kRowCount, [](const CardDatabase& db) { Patch(db.dat, 5802, {150, 0}); }},
        Fault{"RowCountNegative", Kind::kRowCount, [](const CardDatabase& db) { Patch(db.dat, 0, {0xFF, 0xFF}); }},
        Fault{"CardsLength", Kind::kFileLength,
              [](const CardDatabase& db) { Resize(db.mus, 3 * CardRecord::kSize + 10); }},
        Fault{"IndexLength", Kind::kFileLength, [](const CardDatabase& db) { Resize(db.idx, 3 * 55 + 7); }},
        Fault{"TracksLength", Kind::kFileLength,
              [](const CardDatabase& db) { Resize(db.dat, 3 * TrackListRecord::kSize + 100); }},
        Fault{"Journal", Kind::kJournal,
              [](const CardDatabase& db) {  // a whole journal of a change with nothing to undo
                std::vector<uint8_t> journal = journal::EncodeJournal({});
                journal::Seal(journal);
                WriteBytes(JournalPath(db), journal);
              }}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST_F(DatabaseCheckTest, ACleanDatabaseHasNoProblemsAndItsRepairChangesNoByte) {
  const CardDatabase db = Build();
  const auto files = Files(db);
  EXPECT_TRUE(DiagnoseDatabase(db).problems.empty());
  EXPECT_TRUE(RepairDatabase(db).empty());
  EXPECT_EQ(Files(db), files);
  // Without a problem to repair, no backup is made either.
  EXPECT_FALSE(std::filesystem::exists(db.idx + ".bak"));
}

TEST_F(DatabaseCheckTest, TheRepairKeepsTheOldIndexAndLastIndex) {
  const CardDatabase db = Build();
  Patch(db.idx, 2 * 55 + 51, Int32(0));  // a duplicate
  // Read after the patch, because the backup has to hold the index as the repair found it,
  // duplicate included.
  const std::vector<uint8_t> idx = ReadBytes(db.idx);
  const std::vector<uint8_t> tag = ReadBytes(db.tag);
  RepairDatabase(db);
  EXPECT_EQ(ReadBytes(db.idx + ".bak"), idx);
  EXPECT_EQ(ReadBytes(db.tag + ".bak"), tag);
  // Two of three entries remain, so the last index is 1 and the index file has 110 bytes.
  EXPECT_EQ(ReadBytes(db.tag), Int32(1));
  EXPECT_EQ(ReadBytes(db.idx).size(), 2u * 55);
}

TEST_F(DatabaseCheckTest, TheRepairRefusesADatabaseAnotherCopyHolds) {
  const CardDatabase db = Build();
  // Gives the repair something to write, so the unchanged files show that it stopped at the lock.
  Patch(db.tag, 0, Int32(7));
  const auto files = Files(db);
  DatabaseLock other(db);
  EXPECT_THROW(RepairDatabase(db), DatabaseBusy);
  EXPECT_EQ(Files(db), files);
}

TEST_F(DatabaseCheckTest, InfoCountsCardsMarkedAndUnreachableRecords) {
  CardDatabase db = testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0, .marked = 1},
                                                              {.titel = "Zugabe", .record_number = 2}});
  // Cards at records 0 and 2 give three records; the fourth is added as zero bytes.
  Resize(db.mus, 4 * CardRecord::kSize);  // records 1 and 3 are named by no entry
  const DatabaseInfo info = ReadDatabaseInfo(db);
  EXPECT_EQ(info.cards, 2);
  EXPECT_EQ(info.marked, 1);
  EXPECT_EQ(info.unreachable_records, 2);
  // The sizes come in the order .MUS, .IDX, .TAG, .DAT. Only the .MUS was lengthened, so it has
  // four records while the .DAT still has three lists, for records 0 to 2.
  EXPECT_EQ(info.sizes[0], 4 * 388);
  EXPECT_EQ(info.sizes[1], 2 * 55);
  EXPECT_EQ(info.sizes[2], 4);
  EXPECT_EQ(info.sizes[3], 3 * 5802);
}

// A repair killed at any of its file changes leaves no temporary file once the database is
// opened again ("a.IDX.bak.~XXXXXX" too), and nothing of the database is lost.
TEST_F(DatabaseCheckTest, ARepairKilledLeavesNoTemporaryFileAfterTheNextOpen) {
  bool finished = false;
  for (int k = 1; !finished && k < 100; ++k) {
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
    const CardDatabase db = Build();
    Patch(db.idx, 2 * 55 + 51, Int32(0));  // a duplicate: the index and LastIndex are written anew
    finished = testing::RunWithCrashAt(k, [&] { RepairDatabase(db); });
    { const DatabaseLock open(db); }
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
      EXPECT_EQ(e.path().filename().string().find(kTempMarker), std::string::npos) << "kill " << k << ": " << e.path();
    }
    EXPECT_EQ(Reachable(db), (std::set<int32_t>{0, 2})) << "kill " << k;
  }
  EXPECT_TRUE(finished);
}

// A repair that lengthens the .DAT up to a far record the index names writes the empty track
// lists as a hole: under a limit of 1 GB of address space, 11 GB of lists are added.
TEST_F(DatabaseCheckTest, ARepairLengthensTheTrackListsWithoutHoldingThem) {
  const CardDatabase db = Build();
  // The card "Zugabe" moved to a far record of a sparse card file; the .DAT ends long before.
  const int64_t far = 2'000'000;
  const std::vector<uint8_t> zugabe = ReadRangeOf(db.mus, 388, 388);
  std::filesystem::resize_file(db.mus, static_cast<std::uintmax_t>((far + 1) * 388));
  WriteAt(db.mus, far * 388, zugabe);
  WriteAt(db.idx, 2 * 55 + 51, Int32(static_cast<int32_t>(far)));
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{1 << 30, 1 << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      RepairDatabase(db);
      ::_exit(0);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: an exception";
  EXPECT_EQ(std::filesystem::file_size(db.dat), static_cast<std::uintmax_t>((far + 1) * 5802));
  EXPECT_EQ(ReadRangeOf(db.dat, far * 5802, 5802), std::vector<uint8_t>(5802, 0));
}

// The check and the info read what the index names, not the whole files: a .MUS of 1 TB
// (sparse) is checked under a limit of 1 GB of address space, and the bytes after the last
// named record are reported as the surplus.
TEST_F(DatabaseCheckTest, AHugeSparseCardFileIsCheckedInTheMemoryOfItsIndex) {
  const CardDatabase db = Build();
  const int64_t huge = int64_t{388} * 2'800'000'000;
  std::filesystem::resize_file(db.mus, static_cast<std::uintmax_t>(huge));
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{1 << 30, 1 << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      const Diagnosis found = DiagnoseDatabase(db);
      const DatabaseInfo info = ReadDatabaseInfo(db);
      const bool right = found.problems.empty() && found.surplus.cards == huge - 3 * 388 &&
                         found.surplus.tracks == 0 && info.cards == 3 && info.marked == 0 &&
                         info.unreachable_records == huge / 388 - 3 && info.surplus.cards == huge - 3 * 388;
      // Entries far apart: a record near the end of the file, named twice.
      Patch(db.idx, 55 + 51, Int32(2'000'000'000));
      Patch(db.idx, 2 * 55 + 51, Int32(2'000'000'000));
      const Diagnosis far = DiagnoseDatabase(db);
      const bool found_far = far.problems.size() == 2 && far.problems[0].kind == Kind::kDuplicateRecord &&
                             far.problems[0].what == "Satznummer 2000000000 steht schon an Position 1" &&
                             far.problems[1].kind == Kind::kPastEndOfTracks &&
                             far.surplus.cards == huge - int64_t{2'000'000'001} * 388;
      ::_exit(right ? (found_far ? 0 : 3) : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong figures, 2: an exception, 3: the far entries misjudged";
}

}  // namespace
}  // namespace musik
