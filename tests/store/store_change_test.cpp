#include "store/store_change.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cerrno>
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
#include "support/lock_holder.h"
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
  CardDatabase Build(const std::string& name = "jazz.MUS") {
    return testing::BuildDatabase(Path(name), {{.titel = "Adagio", .record_number = 0},
                                               {.titel = "Blues", .record_number = 2},
                                               {.titel = "Zugabe", .record_number = 1}});
  }
  // A new card stopped dead after its card record was written: the journal stays behind.
  static void LeaveHalfDoneNewCard(const CardDatabase& db) { testing::LeaveHalfDoneNewCard(db); }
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
      // The open database's index written into its spare, which holds other bytes.
      {"new card into the spare", false,
       [](const CardDatabase& db) {
         const DatabaseLock lock(db);
         testing::WriteBytes(SpareOf(db.idx), std::vector<uint8_t>(55 * 7, 0xEE));
         StoreNewCard(db, TitleOnly("Ballade"));
       },
       {"Adagio", "Blues", "Zugabe"}, {"Adagio", "Ballade", "Blues", "Zugabe"}},
      {"index entry removed into the spare", false,
       [](const CardDatabase& db) {
         const DatabaseLock lock(db);
         testing::WriteBytes(SpareOf(db.idx), std::vector<uint8_t>(55, 0xEE));
         RemoveIndexEntry(db, 0);
       },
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
                               "Karte verloren geht. Mit \u201emusik repair --protokoll-beiseite " +
                               RealPath(db.mus) +
                               "\u201c l\u00e4sst sich die Datenbank ohne das Protokoll \u00f6ffnen; eine Kopie "
                               "bleibt erhalten.";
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
  LeaveHalfDoneNewCard(db);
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

// While the program holds the database, the index replaced by a new card or a deletion is
// kept as a spare and the next new index is written into it: the four files are byte for byte
// those written without a spare, whatever the spare held, and the spare goes with the lock.
TEST_F(StoreChangeTest, TheIndexIsWrittenIntoItsSpareWithTheSameBytes) {
  struct Case {
    const char* name;
    std::size_t spare_bytes;  // a spare of garbage planted before the first change; 0: none
  };
  const std::vector<Case> cases = {{"no spare yet", 0}, {"spare shorter", 55}, {"spare longer", 55 * 40 + 3}};
  const auto changes = [](const CardDatabase& db) {
    StoreNewCard(db, TitleOnly("Ballade"));
    RemoveIndexEntry(db, 3);
    StoreNewCard(db, TitleOnly("Coda"));
    RemoveIndexEntry(db, 0);
    StoreNewCard(db, TitleOnly("Zzz"));
  };
  Clear();
  const CardDatabase plain = Build("plain.MUS");
  changes(plain);
  const auto expected = Files(plain);
  for (const Case& c : cases) {
    Clear();
    const CardDatabase db = Build();
    {
      const DatabaseLock lock(db);
      if (c.spare_bytes > 0) testing::WriteBytes(SpareOf(db.idx), std::vector<uint8_t>(c.spare_bytes, 0xEE));
      StoreNewCard(db, TitleOnly("Ballade"));
      ASSERT_TRUE(std::filesystem::exists(SpareOf(db.idx))) << c.name;
      // The next index is the spare's file.
      struct stat before {};
      ::stat(SpareOf(db.idx).c_str(), &before);
      RemoveIndexEntry(db, 3);
      struct stat now {};
      ::stat(db.idx.c_str(), &now);
      EXPECT_EQ(now.st_ino, before.st_ino) << c.name;
      StoreNewCard(db, TitleOnly("Coda"));
      RemoveIndexEntry(db, 0);
      StoreNewCard(db, TitleOnly("Zzz"));
      EXPECT_EQ(Files(db), expected) << c.name;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"jazz.DAT", "jazz.IDX", "jazz.MUS", "jazz.TAG"})) << c.name;
  }
}

// A spare that is a link, or a file with another name, is never written into: what it names
// keeps its bytes, and the index is right.
TEST_F(StoreChangeTest, ASpareThatIsALinkOrHasAnotherNameIsNotWrittenInto) {
  for (const bool symbolic : {true, false}) {
    Clear();
    const CardDatabase db = Build();
    const std::string other = Path("brief.txt");
    testing::WriteBytes(other, std::vector<uint8_t>(55 * 8, 'b'));
    {
      const DatabaseLock lock(db);
      if (symbolic) {
        std::filesystem::create_symlink(other, SpareOf(db.idx));
      } else {
        std::filesystem::create_hard_link(other, SpareOf(db.idx));
      }
      StoreNewCard(db, TitleOnly("Ballade"));
      StoreNewCard(db, TitleOnly("Coda"));
    }
    EXPECT_EQ(ReadBytes(other), std::vector<uint8_t>(55 * 8, 'b')) << symbolic;
    EXPECT_EQ(testing::ExpectConsistent(db), (Keys{"Adagio", "Ballade", "Blues", "Coda", "Zugabe"})) << symbolic;
  }
}

TEST_F(StoreChangeTest, LeftoverTemporaryFilesAreRemovedOnOpen) {
  const CardDatabase db = Build();
  const std::string leftover = db.idx + ".~a1B2c3";
  testing::WriteBytes(leftover, std::vector<uint8_t>(55 * 4, 0));
  testing::WriteBytes(SpareOf(db.idx), std::vector<uint8_t>(55 * 4, 0));  // a program killed with it open
  const std::string foreign = Path("jazz.IDX.bak");
  testing::WriteBytes(foreign, {1});
  testing::ExpectConsistent(db);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_FALSE(std::filesystem::exists(SpareOf(db.idx)));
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
  {
    const testing::LockHolder other(db);
    EXPECT_THROW(DatabaseLock refused(db), DatabaseBusy);
  }
  DatabaseLock taken(db);  // the kernel released the lock with the process
}

TEST_F(StoreChangeTest, SameDatabaseByFileIdentity) {
  const CardDatabase db = Build();
  std::filesystem::create_symlink(dir(), Path("link"));
  EXPECT_TRUE(SameDatabase(db, DatabasePathsFor(Path("link/jazz.MUS"))));
  EXPECT_TRUE(SameDatabase(db, DatabasePathsFor(Path("./jazz.MUS"))));
  EXPECT_FALSE(SameDatabase(db, DatabasePathsFor(Path("rock.MUS"))));
  EXPECT_TRUE(SameDatabase(DatabasePathsFor(Path("neu.MUS")), DatabasePathsFor(Path("./neu.MUS"))));
}

// A change made through a relative path and stopped dead is undone on the files it changed,
// also when the database is opened by its full path from another folder that holds files of
// the same names.
TEST_F(StoreChangeTest, AnInterruptedChangeIsUndoneOnTheFilesItChanged) {
  std::filesystem::create_directories(Path("a"));
  std::filesystem::create_directories(Path("b"));
  const CardDatabase a = Build("a/jazz.MUS");
  const CardDatabase b = Build("b/jazz.MUS");
  const auto before = Files(a);
  std::filesystem::current_path(Path("a"));
  LeaveHalfDoneNewCard(DatabasePathsFor("jazz.MUS"));
  ASSERT_NE(Files(a), before);
  std::filesystem::current_path(Path("b"));
  EXPECT_EQ(testing::ExpectConsistent(a), (Keys{"Adagio", "Blues", "Zugabe"}));
  EXPECT_EQ(Files(a), before);
  EXPECT_EQ(Files(b), before);
  std::filesystem::current_path(dir());
}

// "y.MUS".."y.DAT" as symbolic or hard links of the four files are the same database: a
// second lock through y is refused. A new card through the symbolic links writes the files
// they lead to and leaves the links links; a hard-linked index is not replaced (that would
// part its names), with a notice, and nothing is written.
TEST_F(StoreChangeTest, AnotherNameOfTheFilesIsTheSameDatabase) {
  for (const bool hard : {false, true}) {
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove(e.path());
    const CardDatabase a = Build();
    const CardDatabase y = DatabasePathsFor(Path("y.MUS"));
    for (const auto& [from, to] : {std::pair{a.mus, y.mus}, {a.idx, y.idx}, {a.tag, y.tag}, {a.dat, y.dat}}) {
      if (hard) {
        std::filesystem::create_hard_link(from, to);
      } else {
        std::filesystem::create_symlink(std::filesystem::path(from).filename(), to);
      }
    }
    const char* kind = hard ? "hard links" : "symbolic links";
    {
      const DatabaseLock first(a);
      EXPECT_THROW(DatabaseLock second(y), DatabaseBusy) << kind;
    }
    {
      const DatabaseLock first(y);
      EXPECT_THROW(DatabaseLock second(a), DatabaseBusy) << kind;
    }
    const auto before = Files(a);
    std::string notice;
    try {
      StoreNewCard(y, TitleOnly("Ballade"));
    } catch (const IoError& e) {
      notice = e.what();
    }
    if (hard) {
      EXPECT_EQ(notice, "Die Datei „" + Path("y.IDX") +
                            "“ hat weitere Namen (harte Verknüpfungen) und wird nicht ersetzt, denn die anderen "
                            "Namen behielten den alten Inhalt.");
      EXPECT_EQ(Files(a), before);
      EXPECT_TRUE(std::filesystem::equivalent(a.idx, y.idx));
      EXPECT_EQ(testing::ExpectConsistent(a), (Keys{"Adagio", "Blues", "Zugabe"}));
    } else {
      EXPECT_EQ(notice, "") << kind;
      EXPECT_TRUE(std::filesystem::is_symlink(y.idx));
      EXPECT_EQ(testing::ExpectConsistent(a), (Keys{"Adagio", "Ballade", "Blues", "Zugabe"}));
    }
  }
}

// A lock that cannot be taken as usual, on a half-done change or none: opened to be settled
// through a lock file that can only be read, refused with a notice on a writable medium,
// opened without a lock where nothing can be written, but not with a change to undo there.
TEST_F(StoreChangeTest, ALockThatCannotBeTakenAsUsual) {
  enum class Outcome { kOpens, kLockRefused, kNotSettled };
  struct LockCase {
    const char* name;
    int write_error;  // of the open of the lock file for writing (0: as it comes)
    bool lock_file_exists;
    bool lock_folder;            // a folder named like the lock file
    bool files_write_protected;  // mode 0444
    bool half_done;
    Outcome outcome;
  };
  const std::vector<LockCase> cases = {
      {"a folder named like the lock file", 0, false, true, false, false, Outcome::kLockRefused},
      {"a lock file of another user", EACCES, true, false, false, true, Outcome::kOpens},
      {"a read-only medium", EROFS, false, false, false, false, Outcome::kOpens},
      {"a read-only medium with a change to undo", EROFS, false, false, false, true, Outcome::kNotSettled},
      {"a folder this user may not write", EACCES, false, false, false, false, Outcome::kLockRefused},
      {"... with files he may not write", EACCES, false, false, true, false, Outcome::kOpens},
      {"... and a change to undo", EACCES, false, false, true, true, Outcome::kNotSettled},
  };
  for (const LockCase& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
    const CardDatabase db = Build();
    const auto before = Files(db);
    if (c.half_done) LeaveHalfDoneNewCard(db);
    const auto half_done = Files(db);
    const std::string lock = db.idx + ".~lock";
    if (c.lock_folder) std::filesystem::create_directory(lock);
    if (c.lock_file_exists) testing::WriteBytes(lock, {});
    if (c.files_write_protected) {
      for (const std::string* p : {&db.mus, &db.idx, &db.tag, &db.dat}) {
        std::filesystem::permissions(*p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
      }
    }
    InjectOpenFault(lock, c.write_error, 0);
    std::string notice;
    try {
      const DatabaseLock taken(db);
    } catch (const IoError& e) {
      notice = e.what();
    }
    InjectOpenFault("", 0, 0);
    switch (c.outcome) {
      case Outcome::kOpens:
        EXPECT_EQ(notice, "") << c.name;
        EXPECT_EQ(Files(db), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(JournalPath(db))) << c.name;
        break;
      case Outcome::kLockRefused:
        EXPECT_EQ(notice, "Die Datei kann nicht geöffnet werden, weil sich ihre Sperrdatei „" + lock +
                              "“ weder anlegen noch sperren lässt.")
            << c.name;
        break;
      case Outcome::kNotSettled:
        EXPECT_EQ(notice, "Die Datei kann nicht geöffnet werden: die unterbrochene Änderung „" + JournalPath(db) +
                              "“ lässt sich nicht rückgängig machen, weil hier nichts geschrieben werden darf.")
            << c.name;
        EXPECT_EQ(Files(db), half_done) << c.name;
        EXPECT_TRUE(std::filesystem::exists(JournalPath(db))) << c.name;
        break;
    }
  }
}

// Another copy of the program holds the lock, whose file this one may open only for reading:
// the flock on a read-only descriptor still excludes it.
TEST_F(StoreChangeTest, ALockFileThatCanOnlyBeReadStillExcludes) {
  const CardDatabase db = Build();
  const testing::LockHolder other(db);
  InjectOpenFault(db.idx + ".~lock", EACCES, 0);
  EXPECT_THROW(DatabaseLock refused(db), DatabaseBusy);
  InjectOpenFault("", 0, 0);
}

}  // namespace
}  // namespace musik
