// StoreChange, DatabaseLock: all-or-nothing changes of several database files, one writer per database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/card_database.h"
#include "store/records.h"

namespace musik {

class RecordFile;

// How a change of several files stays whole
// -----------------------------------------
// A new card, a deletion, a restore, a bulk deletion or a copy changes up to four files, and
// the .TAG and the .IDX must always agree. Such a change is staged as a list of steps (record
// writes, whole files written anew, files erased) and nothing visible is touched until
// Commit(), which
//   1. notes how to undo every step in a journal beside the index ("<.IDX path>.~journal"):
//      the old length of every file written to, the old bytes of every record overwritten, a
//      second name (a hard link, or a copy where the file system has none) for every file
//      that is replaced or erased, and the files that are new; the journal is written under a
//      temporary name and flushed to disk (in one go with the claims, see below), then renamed
//      to its name before the folders that got names are flushed, so that a journal under its
//      name is always complete and on the disk before any step is;
//   2. carries out the steps in the order they were staged, then flushes each file written (the
//      new contents of replaced files too, whose writing out began when they were staged) and
//      each folder whose names changed, once;
//   3. erases the journal and flushes its folder. This is the moment the change is done: before
//      it, the change is undone; after it, it stays.
// These are the fewest flushes that keep the change whole when the power fails at any moment,
// since the disk may keep unflushed writes and names in any order: the journal's bytes before
// its name, its name before any step, every step before its erasure, its erasure before the
// change is reported done.
// A failure in step 2 (a full disk, a read-only file) undoes the steps at once from the same
// notes. A crash leaves the journal behind; the next open of the database (DatabaseLock) and
// the next change undo what it lists, so the files show exactly the state before the change.
// Undoing is idempotent: a crash while undoing is undone again on the next open. An undo
// touches only what differs from its notes (a file the change never got to write stays as it
// is) and goes on past a note that fails; the journal then stays for the next open. A journal
// under its name that cannot be read back has been damaged since it was written, and one with a
// note that no change of this database can have is foreign (a copy of the database in another
// folder with its journal): before anything is undone, the database is not opened
// (DamagedJournal) and the journal and its second names stay, until the journal is set aside
// ("musik repair --protokoll-beiseite"). A journal still
// under its temporary name was cut short before any step was carried out and is removed with
// the other leftovers. A database closed cleanly holds only its four files.
//
// A change may also write files that belong to no database of their own and are read whichever
// database is open: the safety copy of the last deleted card. Such a set of files has a lock of
// its own (a DatabaseLock on it), which the program holds while it reads or changes them, and
// the change that writes them claims them (Claim): before its journal is written, a claim
// beside them ("<.IDX path of the set>.~claim") names the database whose journal holds their
// undo notes. The claim outlives that journal: the change erases it once the journal is gone,
// and an undo leaves it, so that an undo stopped dead is redone before any other change writes
// the set (redone later, it would erase or replace that change's files). Taking the set's lock
// settles the set (SettleDatabase): a claim whose database's journal still holds notes on the
// set means a change or its undo was stopped dead, and that database is settled under its own
// lock first, so that the set shows whole, old or new, before anything reads or replaces it,
// and the second names the journal still needs are not removed as leftovers; then the claim
// goes. Every journal thus lies beside the database it belongs to, and only one journal ever
// holds notes for a file.
//
// A change names every file by its real path (RealPath), resolved when it is staged: the
// journal and the claim hold absolute paths without links, so that the undo after a crash
// reaches the files that were changed, however the database is named when it is opened again,
// and a file reached through a link is written beside its real target, never over the link.
class StoreChange {
 public:
  // A change of the database `db`; its journal lies beside the real db.idx. A journal left by
  // an interrupted change is undone first. A missing one of its four files may be created
  // only while the database is new (IsNewDatabase): otherwise Commit() refuses the change with
  // "Datei nicht gefunden" about the missing file, before anything is written, so that no card
  // of an existing collection is overwritten or hidden.
  explicit StoreChange(const CardDatabase& db);
  // Without Commit() nothing has been changed; the temporary files of staged steps are removed.
  ~StoreChange();
  StoreChange(const StoreChange&) = delete;
  StoreChange& operator=(const StoreChange&) = delete;

  // Record n of a file, in place or extending it. A missing file is "Datei nicht gefunden"
  // at Commit(), before anything is written, unless `create` allows creating it.
  void WriteRecord(const std::string& path, std::size_t record_size, int64_t n, std::span<const uint8_t> bytes,
                   bool create = false);
  void WriteCard(int64_t n, const CardRecord& card, bool create = false);
  void WriteTrackList(int64_t n, const TrackListRecord& list, bool create = false);
  void WriteLastIndex(int32_t last_index, bool create = false);
  // A whole file written anew: `fill` runs now and writes the new content into a temporary
  // record file beside `path`; Commit() flushes it and renames it over `path` (a missing one
  // is created). A link is followed to its target, which is replaced; a write-protected target
  // is "Dateizugriff verweigert" at once (ReplacementTarget). With `keep_spare`, for a file
  // written anew on most changes, the file's spare (SpareOf) is reused as the temporary file
  // and the replaced file becomes the next spare, while this program holds the database's
  // lock (HeldByThisProgram), which removes the spare when it is given up.
  void ReplaceFile(const std::string& path, std::size_t record_size, const std::function<void(RecordFile&)>& fill,
                   bool keep_spare = false);
  // A file erased by the change; a missing one is "Datei nicht gefunden" at Commit().
  void RemoveFile(const std::string& path);
  // The change also writes files of `other`, a set with a lock of its own that the caller holds
  // (see above): Commit() leaves a claim beside them until the change is done or undone.
  void Claim(const CardDatabase& other);

  // The change creates this missing file of a database that is not new on purpose (a repair
  // rebuilding it from the others).
  void RecreateMissing(const std::string& path);

  // Carries out the staged steps as described above; throws IoError with everything undone.
  void Commit();

  struct Step {
    enum class Kind { kWrite, kReplace, kRemove } kind;
    std::string path = {};
    int64_t offset = 0;
    std::vector<uint8_t> bytes = {};  // kWrite
    bool create = false;              // kWrite
    std::string temp = {};            // kReplace: the complete new content
    bool spare = false;               // kReplace: the replaced file is kept as the next spare
  };
  // One note of the journal: how to undo one step.
  struct Undo {
    enum class Kind : uint8_t { kTruncate = 1, kRestoreBytes = 2, kErase = 3, kRestoreFile = 4 } kind;
    std::string path = {};
    int64_t value = 0;                // kTruncate: the old length; kRestoreBytes: the offset
    std::vector<uint8_t> bytes = {};  // kRestoreBytes: the old bytes
    std::string backup = {};          // kRestoreFile: the second name of the old file
  };

 private:
  // The real path of a file the change names (RealPath).
  std::string Real(const std::string& path) const;
  void RefuseCreatingInOldDatabase() const;
  void Carry();
  CardDatabase given_;  // as the caller names it, for the messages
  CardDatabase db_;
  std::vector<std::string> recreated_;
  std::vector<CardDatabase> claimed_;
  std::vector<Step> steps_;
  std::vector<Undo> undo_;
  bool committed_ = false;
};

// The journal of a database, beside its real index, where an interrupted change leaves its notes.
std::string JournalPath(const CardDatabase& db);

// The journal or the claim (StoreChange::Claim) a change of the database left behind, which
// settling it would undo; empty when there is none.
std::string PendingChange(const CardDatabase& db);

// Undoes the change that a crash or a failed undo left in the journal, if there is one.
void UndoInterruptedChange(const CardDatabase& db);

// Settles a change of another database that claims these files (StoreChange::Claim), undoes
// a change that a crash interrupted (its journal), then removes the temporary files this
// program leaves beside the four files when it stops in the middle of a change. Called with
// the database's lock held, when it is opened. DatabaseBusy when the claiming database is held
// by another copy of the program that has not settled it yet; DamagedJournal when a journal
// to settle cannot be read back, with nothing removed.
void SettleDatabase(const CardDatabase& db);

// Throws DamagedJournal when the database has a journal that cannot be read back.
void CheckJournal(const CardDatabase& db);

// The notice when another copy of the program has the database open.
inline constexpr char kDatabaseBusyNotice[] = "Die Datei wird bereits von einem anderen Programm benutzt.";

class DatabaseBusy : public std::runtime_error {
 public:
  DatabaseBusy() : std::runtime_error(kDatabaseBusyNotice) {}
};

// A journal under its name that cannot be read back (a byte changed, cut short, emptied), or a
// foreign one: a note names a file that is not this database's (one of its four files, the
// copies of the old .IDX and .TAG a repair keeps, the safety copy in the working folder, or a
// temporary or second name beside these), or an offset or length no change of it can have, as
// a journal copied with the database into another folder does. The half-done change it
// describes can be neither undone nor trusted, so the database is not opened and nothing is
// touched. The message (UTF-8) names the journal and how to open the database without it.
class DamagedJournal : public std::runtime_error {
 public:
  DamagedJournal(const std::string& journal, const std::string& mus, bool foreign = false);
  bool foreign() const { return foreign_; }

 private:
  bool foreign_;
};

// Settles the database for a command that only reads it (info, export, an import's preview),
// as the window's open does: its lock is taken, which undoes an interrupted change, and given
// up again. While another copy of the program holds it, that copy has settled it and nothing is
// done. Where nothing may be written and a change is left to undo, the error with
// UnsettledNotice; a damaged or foreign journal is DamagedJournal.
void SettleForReading(const CardDatabase& db);

// The safety copy of the last deleted card: four one-record files in the working folder, which
// a deletion or a restore in any database writes (a set with a lock of its own, see Claim).
inline constexpr char kSafetyIndexFile[] = "sicher.id$";  // the IndexEntry as it stood in the index
inline constexpr char kSafetyTagFile[] = "sicher.ta$";    // LastIndex 0
inline constexpr char kSafetyCardFile[] = "sicher.mu$";   // the CardRecord, marked flag included
inline constexpr char kSafetyTracksFile[] = "sicher.da$"; // the TrackListRecord
// Its four files by absolute paths in the working folder: the journal of a change names them,
// and the program may be started again from another folder.
CardDatabase SafetyCopyFiles();

// The advisory lock of an open database: while it lives, no other DatabaseLock on the same
// database, in this process or another, can be taken, so two copies of the program never
// write the same files. It is an flock on "<real .IDX path>.~lock" (the index, since "x.mus"
// and "x.MUS" name different card files but share their index; its real path, so that a
// symbolic link to it is the same database), which the kernel releases when the process ends,
// however it ends; the file is removed again when the lock is given up. A lock file this user
// may only read (another user's) is locked through a read-only descriptor. The .MUS itself is
// locked too (an flock on the file, whatever its name), so that hard links to it are the same
// database. Taking the lock settles the database (SettleDatabase); giving it up removes the
// index's spare (SpareOf), so that a database closed cleanly holds only its four files.
//
// Where no lock file can be opened: on a read-only medium, and in a folder this user may not
// write holding database files he may not write either, nothing can be written, and the
// database opens without a lock; a change left there to undo (PendingChange) cannot be
// undone, and the open is refused with UnsettledNotice rather than show it half done.
// Anywhere else (a folder named like the lock file, a lock file that cannot be opened at all,
// files this user could write without a lock) the open is refused with LockRefusedNotice. A
// missing folder opens unlocked: the first access reports it.
class DatabaseLock {
 public:
  enum class Settle { kYes, kNo };
  // With Settle::kNo the database is locked as it is (for setting a journal aside).
  explicit DatabaseLock(const CardDatabase& db, Settle settle = Settle::kYes);  // throws DatabaseBusy
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  const CardDatabase& database() const { return db_; }
  // False where the database was opened without a lock, since nothing may be written there.
  bool locked() const { return fd_ >= 0; }

 private:
  void OpenWithoutLock(int write_error, int read_error);
  void Release();
  CardDatabase db_;
  CardDatabase real_;
  std::string path_;
  int fd_ = -1;
  int mus_fd_ = -1;
  bool held_ = false;  // counted in HeldByThisProgram
};

// Whether a DatabaseLock of this program holds the database (by its real files, RealFiles).
bool HeldByThisProgram(const CardDatabase& real);

// The notices of a database that is not opened since its lock cannot be taken, or since a
// change left to undo cannot be undone where nothing may be written.
std::string LockRefusedNotice(const std::string& lock_file);
std::string UnsettledNotice(const std::string& pending);

// True when the two databases share any of their files, however the paths are spelled (a
// link, "./", another folder name): the same file identity where both files exist, else the
// same absolute path. "x.mus" and "x.MUS" share their index and so are one database.
bool SameDatabase(const CardDatabase& a, const CardDatabase& b);

}  // namespace musik
