// Delete and restore as whole changes (crash points, a failed rename), the lock of other
// databases, and the count of marked cards.
#include "maintenance/card_maintenance.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "cardfile/card_file.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/lock_holder.h"
#include "support/temp_dir.h"

namespace {

// A rename onto a path ending in this text fails once with EACCES (nothing when empty).
std::string g_fail_rename_onto;

}  // namespace

// The file layer renames through the C library; this definition in the test program stands in
// for it, so that one rename can be made to fail as a full or write-protected medium would.
extern "C" int rename(const char* from, const char* to) {
  const std::size_t n = std::strlen(to);
  const std::string& suffix = g_fail_rename_onto;
  if (!suffix.empty() && n >= suffix.size() && suffix == to + n - suffix.size()) {
    g_fail_rename_onto.clear();
    errno = EACCES;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_rename, from, to));
}

namespace musik {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using Keys = std::vector<std::string>;
using Bytes = std::vector<std::vector<uint8_t>>;

const char* const kSafetyNames[] = {"sicher.id$", "sicher.ta$", "sicher.mu$", "sicher.da$"};

class CardMaintenanceTest : public testing::TempDirTest {
 protected:
  // The database lies in its own folder; the safety copy in the working directory.
  CardDatabase Build(const std::vector<testing::TestCard>& cards) {
    fs::create_directories(Path("db"));
    return testing::BuildDatabase(Path("db/jazz.MUS"), cards);
  }
  CardDatabase BuildThree() {
    return Build({{.titel = "Adagio", .record_number = 0, .tracks = {{"Eins", "Anna", "1:00"}}},
                  {.titel = "Blues", .record_number = 2, .tracks = {{"Zwei", "Bert", "2:00"}}, .marked = 1},
                  {.titel = "Zugabe", .record_number = 1}});
  }
  static Bytes Files(const CardDatabase& db) {
    Bytes b;
    for (const std::string* p : {&db.mus, &db.idx, &db.tag, &db.dat}) {
      b.push_back(FileExists(*p) ? ReadBytes(*p) : std::vector<uint8_t>{});
    }
    return b;
  }
  // The four safety files' bytes (empty for a missing one).
  Bytes Safety() const {
    Bytes b;
    for (const char* name : kSafetyNames) b.push_back(FileExists(Path(name)) ? ReadBytes(Path(name)) : std::vector<uint8_t>{});
    return b;
  }
  static Bytes NoSafety() { return Bytes(4); }
  void Clear() {
    for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
  }
  // Every file below the folder with its bytes, and the folder made to hold just these again.
  using Snapshot = std::map<std::string, std::vector<uint8_t>>;
  Snapshot Take() const {
    Snapshot files;
    for (const auto& e : fs::recursive_directory_iterator(dir())) {
      if (e.is_regular_file()) files[e.path().string()] = ReadBytes(e.path().string());
    }
    return files;
  }
  void PutBack(const Snapshot& files) {
    Clear();
    for (const auto& [path, bytes] : files) {
      fs::create_directories(fs::path(path).parent_path());
      testing::WriteBytes(path, bytes);
    }
  }
};

// One operation, stopped dead at each of its file changes in turn: the reopened database and
// the safety copy show together either the state before or the state after it.
struct CrashCase {
  const char* name;
  bool older_safety_copy;  // a safety copy of another card is there before
  std::function<void(const CardDatabase&)> op;
  Keys after;
  // The safety copy after the operation: of this key, or none.
  std::optional<std::string> safety_after;
};

TEST_F(CardMaintenanceTest, ACrashAtAnyFileChangeLeavesTheDeleteOrRestoreWholeOrUndone) {
  const std::vector<CrashCase> cases = {
      {"delete with safety copy", true, [](const CardDatabase& db) { DeleteCardAt(db, 1, true); },
       {"Adagio", "Zugabe"}, "Blues"},
      {"delete without safety copy", false, [](const CardDatabase& db) { DeleteCardAt(db, 0, false); },
       {"Blues", "Zugabe"}, std::nullopt},
      {"restore", true, [](const CardDatabase& db) { RestoreSafetyCopy(db); },
       {"Adagio", "Alt", "Blues", "Zugabe"}, std::nullopt},
  };
  for (const CrashCase& c : cases) {
    bool done = false;
    int k = 1;
    for (; !done && k < 200; ++k) {
      Clear();
      Bytes older = NoSafety();
      if (c.older_safety_copy) {
        // The older safety copy: "Alt" deleted from a database of its own.
        const CardDatabase other = Build({{.titel = "Alt", .record_number = 0}, {.titel = "Blues", .record_number = 1}});
        DeleteCardAt(other, 0, true);
        fs::remove_all(Path("db"));
        older = Safety();
      }
      const CardDatabase db = BuildThree();
      const Bytes before = Files(db);
      done = testing::RunWithCrashAt(k, [&] { c.op(db); });
      const Keys keys = testing::ExpectConsistent(db);
      const Bytes safety = Safety();
      if (done || keys == c.after) {
        EXPECT_EQ(keys, c.after) << c.name << ", change " << k;
        if (c.safety_after) {
          ASSERT_EQ(safety[0].size(), IndexEntry::kSize) << c.name << ", change " << k;
          EXPECT_EQ(DecodeIndexEntry(std::span<const uint8_t, IndexEntry::kSize>(safety[0].data(), IndexEntry::kSize)).key,
                    *c.safety_after)
              << c.name << ", change " << k;
          EXPECT_EQ(safety[1], std::vector<uint8_t>(4, 0)) << c.name << ", change " << k;
          EXPECT_EQ(safety[3].size(), TrackListRecord::kSize) << c.name << ", change " << k;
        } else if (c.older_safety_copy) {
          EXPECT_EQ(safety, NoSafety()) << c.name << ", change " << k;  // the restore erased it
        } else {
          EXPECT_EQ(safety, older) << c.name << ", change " << k;
        }
      } else {
        // Not done: the database files and the safety copy are exactly as before.
        EXPECT_EQ(Files(db), before) << c.name << ", stopped at change " << k;
        EXPECT_EQ(safety, older) << c.name << ", stopped at change " << k;
      }
    }
    EXPECT_TRUE(done) << c.name;
    EXPECT_GT(k, 3) << c.name;
  }
}

// A change of the safety copy stopped dead at each of its file changes, then a restore into
// another database (the program started again with that one open): the restored key, card and
// track list are those of one card, the old or the new safety copy, and the database of the
// stopped change shows it whole: the card deleted exactly when its copy was restored.
TEST_F(CardMaintenanceTest, ARestoreIntoAnotherDatabaseAfterACrashBringsBackOneWholeCard) {
  struct Case {
    const char* name;
    std::function<void(const CardDatabase&)> op;
  };
  const std::vector<Case> cases = {
      {"delete with safety copy", [](const CardDatabase& db) { DeleteCardAt(db, 1, true); }},
      {"restore", [](const CardDatabase& db) { RestoreSafetyCopy(db); }},
  };
  // The key, the title on the card and the first track of the old and the new safety copy.
  const std::vector<std::vector<std::string>> whole = {{"Alt", "Alt", "Alte Weise"}, {"Blues", "Blues", "Zwei"}};
  for (const Case& c : cases) {
    bool done = false;
    int k = 1;
    for (; !done && k < 200; ++k) {
      Clear();
      const CardDatabase old_home =
          Build({{.titel = "Alt", .record_number = 0, .tracks = {{"Alte Weise", "Olga", "9:00"}}},
                 {.titel = "Blues", .record_number = 1}});
      DeleteCardAt(old_home, 0, true);
      fs::remove_all(Path("db"));
      const CardDatabase db = BuildThree();
      fs::create_directories(Path("pop"));
      const CardDatabase other = testing::BuildDatabase(Path("pop/pop.MUS"), {{.titel = "Mitte", .record_number = 0}});
      done = testing::RunWithCrashAt(k, [&] { c.op(db); });
      // Started again with the other database: the safety copy goes there.
      std::vector<std::string> restored;
      if (SafetyCopyPresent()) {
        const int32_t at = RestoreSafetyCopy(other);
        const IndexEntry entry = ReadIndexEntry(other, at);
        restored = {entry.key, ReadCard(other, entry.record_number)[CardField::Titel],
                    ReadTrackList(other, entry.record_number).row(1).titel};
        EXPECT_TRUE(restored == whole[0] || restored == whole[1])
            << c.name << ", change " << k << ": " << restored[0] << " / " << restored[1] << " / " << restored[2];
      }
      EXPECT_EQ(Safety(), NoSafety()) << c.name << ", change " << k;
      const Keys keys = testing::ExpectConsistent(db);
      const Keys other_keys = testing::ExpectConsistent(other);
      if (c.name == std::string("restore")) {
        // "Alt" is in exactly one of the two databases.
        const bool in_db = keys == Keys{"Adagio", "Alt", "Blues", "Zugabe"};
        EXPECT_TRUE(in_db || keys == (Keys{"Adagio", "Blues", "Zugabe"})) << c.name << ", change " << k;
        EXPECT_EQ(restored.empty(), in_db) << c.name << ", change " << k;
        if (done) {
          EXPECT_TRUE(in_db) << c.name << " ran to its end";
        }
      } else if (!restored.empty() && restored[0] == "Blues") {
        EXPECT_EQ(keys, (Keys{"Adagio", "Zugabe"})) << c.name << ", change " << k;
      } else {
        EXPECT_FALSE(done) << c.name << " ran to its end";
        EXPECT_EQ(keys, (Keys{"Adagio", "Blues", "Zugabe"})) << c.name << ", change " << k;
      }
      EXPECT_EQ(other_keys.size(), restored.empty() ? 1u : 2u) << c.name << ", change " << k;
      for (const auto& e : fs::directory_iterator(dir())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.find(kTempMarker) == std::string::npos || name == "sicher.id$.~lock")
            << c.name << ", change " << k << ": left behind " << name;
      }
    }
    EXPECT_TRUE(done) << c.name;
    EXPECT_GT(k, 10) << c.name;
  }
}

// A deletion with a safety copy stopped dead at each of its file changes, the reopening of that
// database stopped dead at each of its own, then a deletion with a safety copy in another
// database: reopening the first database keeps the other's acknowledged safety copy, whole.
// No safety copy is there before, so the stopped change's notes would erase the safety files.
TEST_F(CardMaintenanceTest, AStoppedDeletionNeverErasesTheSafetyCopyOfALaterDeletionElsewhere) {
  const CardDatabase safety{Path("sicher.mu$"), Path("sicher.id$"), Path("sicher.ta$"), Path("sicher.da$")};
  bool deleted = false;
  int k = 1;
  for (; !deleted && k < 200; ++k) {
    Clear();
    const CardDatabase db = BuildThree();
    fs::create_directories(Path("pop"));
    const CardDatabase other = testing::BuildDatabase(
        Path("pop/pop.MUS"), {{.titel = "Mitte", .record_number = 0, .tracks = {{"Drei", "Carl", "3:00"}}},
                              {.titel = "Rock", .record_number = 1}});
    deleted = testing::RunWithCrashAt(k, [&] { DeleteCardAt(db, 1, true); });
    const Snapshot stopped = Take();
    bool reopened = false;
    for (int r = 1; !reopened && r < 100; ++r) {
      PutBack(stopped);
      // Without a journal there is nothing to undo.
      reopened = !FileExists(JournalPath(db)) || testing::RunWithCrashAt(r, [&] { const DatabaseLock lock(db); });
      DeleteCardAt(other, 0, true);
      const Keys keys = testing::ExpectConsistent(db);
      const std::string at = "change " + std::to_string(k) + ", reopening stopped at " + std::to_string(r);
      EXPECT_TRUE(keys == (Keys{"Adagio", "Zugabe"}) || keys == (Keys{"Adagio", "Blues", "Zugabe"})) << at;
      ASSERT_TRUE(SafetyCopyPresent()) << at;
      ASSERT_EQ(Safety()[0].size(), IndexEntry::kSize) << at;
      EXPECT_EQ(ReadIndexEntry(safety, 0).key, "Mitte") << at;
      EXPECT_EQ(ReadCard(safety, 0)[CardField::Titel], "Mitte") << at;
      EXPECT_EQ(ReadTrackList(safety, 0).row(1).titel, "Drei") << at;
      EXPECT_EQ(testing::ExpectConsistent(other), Keys{"Rock"}) << at;
    }
  }
  EXPECT_TRUE(deleted);
  EXPECT_GT(k, 10);
}

// The export onto an existing database, stopped at each file change: the target holds either
// its old cards or the one exported card, and the open database is never touched.
TEST_F(CardMaintenanceTest, ACrashDuringAnExportLeavesTheTargetOldOrNew) {
  bool done = false;
  int k = 1;
  for (; !done && k < 100; ++k) {
    Clear();
    const CardDatabase db = BuildThree();
    const CardDatabase target =
        testing::BuildDatabase(Path("rock.MUS"), {{.titel = "Alt", .record_number = 0}, {.titel = "Uralt", .record_number = 1}});
    const Bytes open_before = Files(db);
    const Bytes target_before = Files(target);
    done = testing::RunWithCrashAt(k, [&] { ExportCardTo(db, 1, target); });
    const Keys keys = testing::ExpectConsistent(target);
    if (done || keys == Keys{"Blues"}) {
      EXPECT_EQ(keys, Keys{"Blues"}) << "change " << k;
      EXPECT_EQ(ReadTrackList(target, 0).row(1).titel, "Zwei") << "change " << k;
    } else {
      EXPECT_EQ(Files(target), target_before) << "stopped at change " << k;
    }
    EXPECT_EQ(Files(db), open_before) << "change " << k;
  }
  EXPECT_TRUE(done);
  EXPECT_GT(k, 4);
}

TEST_F(CardMaintenanceTest, AFailedIndexRenameLeavesTheOldIndexAndTheSafetyCopy) {
  const CardDatabase db = BuildThree();
  DeleteCardAt(db, 1, true);
  const Bytes before = Files(db);
  const Bytes safety = Safety();
  g_fail_rename_onto = ".IDX";
  EXPECT_EQ(testing::IoCodeOf([&] { RestoreSafetyCopy(db); }), kAccessDenied);
  EXPECT_TRUE(g_fail_rename_onto.empty()) << "the index was not renamed into place";
  g_fail_rename_onto.clear();
  EXPECT_EQ(Files(db), before);
  EXPECT_EQ(Safety(), safety);
  EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Adagio", "Zugabe"}));
  // Nothing was built in the working directory, and the next try succeeds.
  EXPECT_FALSE(fs::exists(Path("nexa.ttt")));
  EXPECT_EQ(RestoreSafetyCopy(db), 1);
  EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Adagio", "Blues", "Zugabe"}));
}

TEST_F(CardMaintenanceTest, AFailedWriteOfTheDeletionLeavesTheOlderSafetyCopy) {
  const CardDatabase db = BuildThree();
  DeleteCardAt(db, 2, true);  // "Zugabe" in the safety copy
  const Bytes older = Safety();
  for (int after = 1; after < 12; ++after) {
    const Bytes before = Files(db);
    InjectWriteFault(after, kDiskFull);
    const int code = testing::IoCodeOf([&] { DeleteCardAt(db, 0, true); });
    InjectWriteFault(0, 0);
    if (code == 0) break;
    EXPECT_EQ(code, kDiskFull);
    EXPECT_EQ(Files(db), before) << "write " << after;
    EXPECT_EQ(Safety(), older) << "write " << after;
  }
}

// A deletion that writes the safety copy settles it first (one without a safety copy does not
// touch it at all).
TEST_F(CardMaintenanceTest, LeftoversBesideTheSafetyFilesAreRemoved) {
  const CardDatabase db = BuildThree();
  testing::WriteBytes(Path("sicher.mu$.~Ab12Cd"), {1, 2, 3});
  testing::WriteBytes(Path("sicher.mu$.keep"), {1});
  DeleteCardAt(db, 0, true);
  EXPECT_FALSE(fs::exists(Path("sicher.mu$.~Ab12Cd")));
  EXPECT_TRUE(fs::exists(Path("sicher.mu$.keep")));
}

// Opening a database also removes the leftovers beside the safety files, unless another copy
// of the program holds the safety copy: then they stay and the database opens all the same.
TEST_F(CardMaintenanceTest, OpeningADatabaseSettlesTheSafetyFiles) {
  const CardDatabase db = BuildThree();
  const std::string leftover = Path("sicher.id$.~Ab12Cd");
  const CardDatabase safety = {Path("sicher.mu$"), Path("sicher.id$"), Path("sicher.ta$"), Path("sicher.da$")};
  for (const bool held : {true, false}) {
    std::optional<testing::LockHolder> other;
    if (held) other.emplace(safety);
    testing::WriteBytes(leftover, {1, 2, 3});
    CardFile card_file;
    card_file.Open(db.mus);
    EXPECT_TRUE(card_file.IsOpen());
    EXPECT_EQ(fs::exists(leftover), held);
  }
}

// A delete with a safety copy in another database stopped once its journal was written, and
// that journal then damaged: the safety copy cannot be settled, but opening this database is
// not stopped by it, and the damaged journal and its claim stay for that database's open.
TEST_F(CardMaintenanceTest, ADamagedJournalOfAnotherDatabaseDoesNotStopTheOpen) {
  const CardDatabase db = BuildThree();
  // A deletion needs a second card: the last one is never deleted.
  const auto build_other = [this] {
    for (const char* ext : {".MUS", ".IDX", ".TAG", ".DAT"}) fs::remove(Path(std::string("andere") + ext));
    return testing::BuildDatabase(Path("andere.MUS"), {{"Zebra", 0}, {"Zither", 1}});
  };
  CardDatabase other = build_other();
  for (int k = 1; !FileExists(JournalPath(other)); ++k) {
    other = build_other();
    ASSERT_FALSE(testing::RunWithCrashAt(k, [&] { DeleteCardAt(other, 0, true); }));
  }
  testing::WriteBytes(JournalPath(other), {'K', 'M', 'J', '1', 0});
  ASSERT_TRUE(FileExists(Path("sicher.id$.~claim")));
  CardFile card_file;
  card_file.Open(db.mus);
  EXPECT_TRUE(card_file.IsOpen());
  EXPECT_TRUE(FileExists(JournalPath(other)));
  EXPECT_TRUE(FileExists(Path("sicher.id$.~claim")));
}

TEST_F(CardMaintenanceTest, AMissingUnusedTagCopyDoesNotStopTheRestore) {
  const CardDatabase db = BuildThree();
  DeleteCardAt(db, 0, true);
  fs::remove(Path("sicher.ta$"));
  EXPECT_EQ(RestoreSafetyCopy(db), 0);
  EXPECT_EQ(Safety(), NoSafety());
}

// A database emptied by deleting the marked cards (LastIndex -1) takes the restored card.
TEST_F(CardMaintenanceTest, RestoreIntoAnEmptiedDatabase) {
  const CardDatabase db = BuildThree();
  DeleteCardAt(db, 1, true);
  WriteLastIndex(db, -1, false);
  EXPECT_EQ(RestoreSafetyCopy(db), 0);
  EXPECT_EQ(testing::ExpectConsistent(db), Keys{"Blues"});
  EXPECT_EQ(ReadTrackList(db, ReadIndexEntry(db, 0).record_number).row(1).titel, "Zwei");
}

// An emptied database has no card to delete; its stale first slot is not saved either.
TEST_F(CardMaintenanceTest, NothingIsDeletedFromAnEmptiedDatabase) {
  const CardDatabase db = BuildThree();
  WriteLastIndex(db, -1, false);
  const Bytes before = Files(db);
  EXPECT_EQ(testing::IoCodeOf([&] { DeleteCardAt(db, 0, true); }), kReadPastEof);
  EXPECT_EQ(Files(db), before);
  EXPECT_EQ(Safety(), NoSafety());
}

// Another copy of the program holds the target: nothing is written or erased.
TEST_F(CardMaintenanceTest, ATargetHeldByAnotherCopyIsNotTouched) {
  const CardDatabase db = BuildThree();
  const CardDatabase target = testing::BuildDatabase(Path("rock.MUS"), {{.titel = "Alt"}});
  const Bytes files = Files(target);
  {
    const DatabaseLock held(target);
    EXPECT_THROW(ExportCardTo(db, 0, target), DatabaseBusy);
    EXPECT_THROW(EraseDatabase(target), DatabaseBusy);
    EXPECT_EQ(Files(target), files);
  }
  ExportCardTo(db, 1, target);
  EXPECT_EQ(testing::ExpectConsistent(target), Keys{"Blues"});
  EXPECT_EQ(ReadCard(target, 0).marked, 1);
  EraseDatabase(target);
  EXPECT_EQ(Files(target), NoSafety());
  EXPECT_FALSE(fs::exists(target.idx + kTempMarker + "lock"));
}

// A database with one write-protected file (mode 0444, whoever runs the test, root too) is
// not erased at all: "Dateizugriff verweigert" and all four files stay.
TEST_F(CardMaintenanceTest, AWriteProtectedFileKeepsTheWholeDatabase) {
  for (int protected_file = 0; protected_file < 4; ++protected_file) {
    Clear();
    const CardDatabase target = testing::BuildDatabase(Path("rock.MUS"), {{.titel = "Alt"}});
    const std::string* paths[] = {&target.mus, &target.idx, &target.tag, &target.dat};
    fs::permissions(*paths[protected_file], fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Bytes files = Files(target);
    EXPECT_EQ(testing::IoCodeOf([&] { EraseDatabase(target); }), kAccessDenied) << *paths[protected_file];
    EXPECT_EQ(Files(target), files) << *paths[protected_file];
  }
}

// The exported card replaces a database only where each of its files may be written: one
// write-protected file keeps the whole target as it was.
TEST_F(CardMaintenanceTest, AnExportOntoAWriteProtectedDatabaseChangesNothing) {
  const CardDatabase db = BuildThree();
  const CardDatabase target =
      testing::BuildDatabase(Path("rock.MUS"), {{.titel = "Alt", .record_number = 0}, {.titel = "Uralt", .record_number = 1}});
  fs::permissions(target.dat, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Bytes files = Files(target);
  EXPECT_EQ(testing::IoCodeOf([&] { ExportCardTo(db, 1, target); }), kAccessDenied);
  EXPECT_EQ(Files(target), files);
  for (const auto& e : fs::directory_iterator(dir())) {
    EXPECT_EQ(e.path().filename().string().find(kTempMarker), std::string::npos) << e.path();
  }
}

TEST_F(CardMaintenanceTest, OnlyFlagOneCountsAsMarked) {
  const CardDatabase db = Build({{.titel = "A", .record_number = 0, .marked = 1},
                                 {.titel = "B", .record_number = 1, .marked = 2},
                                 {.titel = "C", .record_number = 2, .marked = -1},
                                 {.titel = "D", .record_number = 3, .marked = 1}});
  EXPECT_EQ(CountMarkedCards(db, 3), 2);
  EXPECT_EQ(CountMarkedCards(db, 0), 1);
}

}  // namespace
}  // namespace musik
