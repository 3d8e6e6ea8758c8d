#include "store/store_change.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_save.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;
using Keys = std::vector<std::string>;

std::array<std::string, kCardFieldCount> TitleOnly(const std::string& title) {
  std::array<std::string, kCardFieldCount> f;
  f[0] = title;
  return f;
}

class StoreChangeTest : public testing::TempDirTest {
 protected:
  CardDatabase Build() {
    return testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0},
                                                     {.titel = "Blues", .record_number = 2},
                                                     {.titel = "Zugabe", .record_number = 1}});
  }
  std::vector<std::vector<uint8_t>> Files(const CardDatabase& db) const {
    return {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag), ReadBytes(db.dat)};
  }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Clear() const {
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
  }
};

// Every change of several files, stopped dead at each of its file changes in turn: the
// reopened database is whole and shows the state either before or after the change.
struct CrashCase {
  const char* name;
  bool empty_database;
  std::function<void(const CardDatabase&)> op;
  Keys before;
  Keys after;
};

TEST_F(StoreChangeTest, ACrashAtAnyFileChangeLeavesTheStateBeforeOrAfter) {
  TrackListRecord changed;
  changed.row_count = 1;
  changed.row(1) = {"Eins", "Band", "3:00"};
  const std::vector<CrashCase> cases = {
      {"new card", false, [](const CardDatabase& db) { StoreNewCard(db, TitleOnly("Ballade")); },
       {"Adagio", "Blues", "Zugabe"}, {"Adagio", "Ballade", "Blues", "Zugabe"}},
      {"first card", true, [](const CardDatabase& db) { StoreNewCard(db, TitleOnly("Adagio")); }, {}, {"Adagio"}},
      {"new card with tracks", false, [&](const CardDatabase& db) { StoreNewCard(db, TitleOnly("Ballade"), changed); },
       {"Adagio", "Blues", "Zugabe"}, {"Adagio", "Ballade", "Blues", "Zugabe"}},
      {"edited card with tracks", false,
       [&](const CardDatabase& db) { StoreEditedCard(db, 1, TitleOnly("Bossa"), changed); },
       {"Adagio", "Blues", "Zugabe"}, {"Adagio", "Blues", "Zugabe"}},
      {"track change", false, [&](const CardDatabase& db) { WriteTrackList(db, 2, changed, false); },
       {"Adagio", "Blues", "Zugabe"}, {"Adagio", "Blues", "Zugabe"}},
      {"index entry removed", false, [](const CardDatabase& db) { RemoveIndexEntry(db, 0); },
       {"Adagio", "Blues", "Zugabe"}, {"Blues", "Zugabe"}},
  };
  for (const CrashCase& c : cases) {
    bool done = false;
    int k = 1;
    for (; !done && k < 100; ++k) {
      for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove(e.path());
      const CardDatabase db = c.empty_database ? DatabasePathsFor(Path("jazz.MUS")) : Build();
      const std::vector<std::vector<uint8_t>> before = c.empty_database ? std::vector<std::vector<uint8_t>>{}
                                                                        : Files(db);
      done = testing::RunWithCrashAt(k, [&] { c.op(db); });
      const Keys keys = testing::ExpectConsistent(db);
      if (done) {
        EXPECT_EQ(keys, c.after) << c.name << " ran to its end";
      } else if (keys != c.after) {
        // Not done: the four files are exactly as before the change.
        EXPECT_EQ(keys, c.before) << c.name << ", stopped at change " << k;
        if (!c.empty_database) {
          EXPECT_EQ(Files(db), before) << c.name << ", stopped at change " << k;
        }
      }
    }
    EXPECT_TRUE(done) << c.name;
    EXPECT_GT(k, 2) << c.name;
  }
}

// A crash while the journal was being written leaves it under a temporary name, cut short:
// nothing of the change had been carried out, and the open drops it.
TEST_F(StoreChangeTest, ATemporaryJournalCutShortIsDroppedAndChangesNothing) {
  const CardDatabase db = Build();
  const auto before = Files(db);
  const std::string temporary = db.idx + ".~Jq7x0p";
  testing::WriteBytes(temporary, {'K', 'M', 'J', '1', 3, 0});
  testing::ExpectConsistent(db);
  EXPECT_EQ(Files(db), before);
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_FALSE(std::filesystem::exists(JournalPath(db)));
}

// A new card stopped dead after its index was renamed into place and before its .TAG was
// written, then its journal damaged. Opened as it is, the database would show the new index
// with the old LastIndex and the old last card out of reach. The open and the next change are
// refused with a notice naming the journal, which stays with the second name of the old index:
// the journal mended, the open undoes the new card.
TEST_F(StoreChangeTest, ADamagedJournalRefusesTheOpenAndKeepsWhatItNeeds) {
  struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  const std::vector<Damage> damages = {
      {"a byte changed", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x20; }},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
      {"emptied", [](std::vector<uint8_t>& b) { b.clear(); }},
  };
  for (const Damage& d : damages) {
    Clear();
    const CardDatabase db = Build();
    const auto before = Files(db);
    for (int k = 1; ReadBytes(db.idx).size() == before[1].size(); ++k) {
      Clear();
      Build();
      ASSERT_FALSE(testing::RunWithCrashAt(k, [&] { StoreNewCard(db, TitleOnly("Ballade")); })) << d.name;
    }
    ASSERT_EQ(ReadBytes(db.tag), before[2]) << d.name;
    const std::vector<uint8_t> whole = ReadBytes(JournalPath(db));
    std::vector<uint8_t> damaged = whole;
    d.apply(damaged);
    testing::WriteBytes(JournalPath(db), damaged);
    const auto stopped = Files(db);
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 6u) << d.name;  // the four files, the journal, the old index's second name

    const std::string notice = "Das \u00c4nderungsprotokoll \u201e" + JournalPath(db) +
                               "\u201c ist besch\u00e4digt. Die Datenbank wird nicht ge\u00f6ffnet, damit keine "
                               "Karte verloren geht.";
    const std::vector<std::pair<const char*, std::function<void()>>> openings = {
        {"open", [&] { DatabaseLock lock(db); }},
        {"next change", [&] { StoreNewCard(db, TitleOnly("Coda")); }},
    };
    for (const auto& [what, open] : openings) {
      try {
        open();
        ADD_FAILURE() << d.name << ": the " << what << " went ahead";
      } catch (const DamagedJournal& e) {
        EXPECT_EQ(e.what(), notice) << d.name << ", " << what;
      }
    }
    EXPECT_EQ(Names(), names) << d.name;
    EXPECT_EQ(ReadBytes(JournalPath(db)), damaged) << d.name;
    EXPECT_EQ(Files(db), stopped) << d.name;

    testing::WriteBytes(JournalPath(db), whole);
    EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Adagio", "Blues", "Zugabe"})) << d.name;
    EXPECT_EQ(Files(db), before) << d.name;
  }
}

TEST_F(StoreChangeTest, TheNextChangeUndoesAnInterruptedOneBeforeItWrites) {
  const CardDatabase db = Build();
  // Stopped after the journal and the card record were written: the journal stays behind.
  int k = 1;
  while (!testing::RunWithCrashAt(k, [&] { StoreNewCard(db, TitleOnly("Ballade")); }) &&
         ReadBytes(db.mus).size() == 3u * CardRecord::kSize) {
    ++k;
  }
  ASSERT_TRUE(std::filesystem::exists(JournalPath(db)));
  // No open in between: the next save settles the journal first.
  StoreNewCard(db, TitleOnly("Coda"));
  EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Adagio", "Blues", "Coda", "Zugabe"}));
  EXPECT_EQ(ReadBytes(db.mus).size(), 4u * CardRecord::kSize);
}

TEST_F(StoreChangeTest, ACommittedChangeLeavesOnlyTheFourFiles) {
  const CardDatabase db = Build();
  StoreNewCard(db, TitleOnly("Ballade"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"jazz.DAT", "jazz.IDX", "jazz.MUS", "jazz.TAG"}));
}

// A new card onto a database with one write-protected file fails with "Dateizugriff
// verweigert" and is undone at once and whole, also where the protected file is one the change
// never got to write: no byte changed, nothing left beside the four files, the next open works.
TEST_F(StoreChangeTest, AWriteProtectedFileLeavesTheDatabaseAsItWas) {
  for (int protected_file = 0; protected_file < 4; ++protected_file) {
    Clear();
    const CardDatabase db = Build();
    const std::string* paths[] = {&db.mus, &db.idx, &db.tag, &db.dat};
    std::filesystem::permissions(*paths[protected_file], std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    const auto before = Files(db);
    EnforceWriteProtection(true);
    const int code = testing::IoCodeOf([&] { StoreNewCard(db, TitleOnly("Ballade")); });
    EnforceWriteProtection(false);
    EXPECT_EQ(code, kAccessDenied) << *paths[protected_file];
    EXPECT_EQ(Files(db), before) << *paths[protected_file];
    EXPECT_EQ(Names(), (std::vector<std::string>{"jazz.DAT", "jazz.IDX", "jazz.MUS", "jazz.TAG"}))
        << *paths[protected_file];
    EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Adagio", "Blues", "Zugabe"})) << *paths[protected_file];
  }
}

TEST_F(StoreChangeTest, LeftoverTemporaryFilesAreRemovedOnOpen) {
  const CardDatabase db = Build();
  const std::string leftover = db.idx + ".~a1B2c3";
  testing::WriteBytes(leftover, std::vector<uint8_t>(55 * 4, 0));
  const std::string foreign = Path("jazz.IDX.bak");
  testing::WriteBytes(foreign, {1});
  testing::ExpectConsistent(db);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(foreign));  // not a name this program makes
}

TEST_F(StoreChangeTest, ASecondLockOnTheSameDatabaseIsRefused) {
  const CardDatabase db = Build();
  std::filesystem::create_symlink(dir(), Path("link"));
  {
    DatabaseLock first(db);
    EXPECT_THROW(DatabaseLock second(db), DatabaseBusy);
    EXPECT_THROW(DatabaseLock through_link(DatabasePathsFor(Path("link/jazz.MUS"))), DatabaseBusy);
    DatabaseLock other(DatabasePathsFor(Path("rock.MUS")));
  }
  DatabaseLock again(db);
  EXPECT_STREQ(DatabaseBusy().what(), "Die Datei wird bereits von einem anderen Programm benutzt.");
}

TEST_F(StoreChangeTest, TheLockOfAnotherProcessHoldsUntilThatProcessEnds) {
  const CardDatabase db = Build();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const DatabaseLock held(db);
    const char c = 'x';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();  // killed by the test, with the lock held
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_THROW(DatabaseLock refused(db), DatabaseBusy);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  DatabaseLock taken(db);  // the kernel released the lock with the process
  close(ready[0]);
  close(ready[1]);
}

TEST_F(StoreChangeTest, SameDatabaseByFileIdentity) {
  const CardDatabase db = Build();
  std::filesystem::create_symlink(dir(), Path("link"));
  EXPECT_TRUE(SameDatabase(db, DatabasePathsFor(Path("link/jazz.MUS"))));
  EXPECT_TRUE(SameDatabase(db, DatabasePathsFor(Path("./jazz.MUS"))));
  EXPECT_FALSE(SameDatabase(db, DatabasePathsFor(Path("rock.MUS"))));
  EXPECT_TRUE(SameDatabase(DatabasePathsFor(Path("neu.MUS")), DatabasePathsFor(Path("./neu.MUS"))));
}

}  // namespace
}  // namespace musik
