#include "store/store_change.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "store/io_error.h"
#include "store/journal_codec.h"
#include "store/record_file.h"

namespace musik {
namespace {

using journal::DecodeJournal;
using journal::EncodeJournal;
using journal::OpenSealed;
using journal::PutString;
using journal::Reader;
using journal::Seal;

// ---- Plain file steps, each checked ----

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st;
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  ThrowErrno(errno);
}

// The bytes of the file from `offset` on, up to `length`; fewer where the file ends first.
std::vector<uint8_t> BytesAt(const std::string& path, int64_t offset, std::size_t length) {
  std::vector<uint8_t> bytes(length);
  RecordFile file(path, 1, RecordFile::Mode::Read);
  bytes.resize(file.ReadBlock(offset, length, bytes));
  file.Close();
  return bytes;
}

// The same, all `length` bytes or "Lesen nach Dateiende (EOF)".
std::vector<uint8_t> ReadRange(const std::string& path, int64_t offset, std::size_t length) {
  std::vector<uint8_t> bytes = BytesAt(path, offset, length);
  if (bytes.size() != length) throw IoError(kReadPastEof);
  return bytes;
}

// Writes the bytes at `offset`; with `flush`, also to the disk.
void WriteRange(const std::string& path, int64_t offset, std::span<const uint8_t> bytes, bool create,
                bool flush = true) {
  RecordFile file(path, 1, create ? RecordFile::Mode::OpenOrCreate : RecordFile::Mode::Update);
  if (!bytes.empty()) file.WriteBlock(offset, bytes.size(), bytes);
  if (flush) file.Sync();
  file.Close();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the folders of the paths to disk, each once.
template <class Paths>
void SyncFolders(const Paths& paths) {
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    if (folders.insert(FolderOf(path)).second) SyncFolderOf(path);
  }
}

// Flushes the files to disk, each once. Their writing out is started for all of them before
// the first is waited for, so that the file system can commit them together.
void FlushFiles(const std::set<std::string>& paths) {
  std::vector<int> fds;
  const auto close_all = [&] {
    for (const int fd : fds) ::close(fd);
  };
  try {
    for (const std::string& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT) continue;  // erased by a later step of the change
        ThrowErrno(errno);
      }
      fds.push_back(fd);
      ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    for (const int fd : fds) {
      if (::fsync(fd) != 0) ThrowErrno(errno);
    }
  } catch (...) {
    close_all();
    throw;
  }
  close_all();
}

// Removes the second names of the old files once the change is done. Each name goes at once,
// but the old file behind it, then held only by an open descriptor, is freed by a thread of
// its own: freeing the blocks and cached pages of a large old index would hold up the command
// for milliseconds. A name that a crash leaves behind is removed on the next open.
void LetGoOf(const std::vector<std::string>& second_names) {
  std::vector<int> held;
  for (const std::string& name : second_names) {
    if (name.empty()) continue;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ::unlink(name.c_str());
    if (fd >= 0) held.push_back(fd);
  }
  if (held.empty()) return;
  try {
    std::thread([held] {
      for (const int fd : held) ::close(fd);
    }).detach();
  } catch (...) {
    for (const int fd : held) ::close(fd);  // no thread to be had: freed here
  }
}

void EraseIfThere(const std::string& path) {
  if (!StatOf(path)) return;
  BeforeFileChange();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno);
}

// A second name for an existing file, so that it survives being replaced or erased: a hard
// link beside it, or a flushed copy where the file system has no hard links.
std::string SecondNameOf(const std::string& path) {
  const std::string name = CreateTempBeside(path);
  BeforeFileChange();
  ::unlink(name.c_str());
  BeforeFileChange();
  if (::link(path.c_str(), name.c_str()) == 0) return name;
  const int err = errno;
  if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != EMLINK && err != ENOSYS) ThrowErrno(err);
  try {
    const auto st = StatOf(path);
    if (!st) throw IoError(kFileNotFound);
    WriteRange(name, 0, ReadRange(path, 0, static_cast<std::size_t>(st->st_size)), true);
    if (::chmod(name.c_str(), st->st_mode & 07777) != 0) ThrowErrno(errno);
  } catch (...) {
    ::unlink(name.c_str());
    throw;
  }
  return name;
}

// The journal and the claim are sealed: their magic and content, then the checksum of both.
// They are written in one go under a temporary name of the index they lie beside (`path` up
// to its ".~", so a leftover one is removed when that database is settled), flushed to disk,
// and only then renamed to `path`, before their folder is flushed: under its name a sealed
// file is always complete. `with` are files written unflushed (the new contents of a change)
// that go to the disk in one go with it, `named` second names whose folders are flushed with it.
void WriteSealed(const std::string& path, std::vector<uint8_t> bytes, const std::vector<std::string>& with = {},
                 const std::vector<std::string>& named = {}) {
  Seal(bytes);
  const std::string temp = CreateTempBeside(path.substr(0, path.rfind(kTempMarker)));
  try {
    RecordFile file(temp, 1, RecordFile::Mode::Create);
    file.WriteBlock(0, bytes.size(), bytes);
    file.Close();
    std::set<std::string> files(with.begin(), with.end());
    files.insert(temp);
    FlushFiles(files);
    RenameFile(temp, path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  std::vector<std::string> folders(named);
  folders.push_back(path);
  SyncFolders(folders);
}

void WriteJournal(const std::string& path, const std::vector<StoreChange::Undo>& notes,
                  const std::vector<std::string>& new_files) {
  std::vector<std::string> named;
  for (const StoreChange::Undo& u : notes) {
    if (u.kind == StoreChange::Undo::Kind::kRestoreFile) named.push_back(u.backup);
  }
  WriteSealed(path, EncodeJournal(notes), new_files, named);
}

// Undoes one note where the file differs from it, so that a file the change never got to
// write (a write-protected one) is left alone.
void UndoOne(const StoreChange::Undo& u) {
  switch (u.kind) {
    case StoreChange::Undo::Kind::kTruncate: {
      const auto st = StatOf(u.path);
      if (st && st->st_size > u.value) TruncateFile(u.path, u.value);
      break;
    }
    case StoreChange::Undo::Kind::kRestoreBytes:
      if (StatOf(u.path) && BytesAt(u.path, u.value, u.bytes.size()) != u.bytes) {
        WriteRange(u.path, u.value, u.bytes, false);
      }
      break;
    case StoreChange::Undo::Kind::kErase:
      EraseIfThere(u.path);
      break;
    case StoreChange::Undo::Kind::kRestoreFile:
      // When the old file was never replaced, both names still lead to it: rename then does
      // nothing and the second name is erased.
      if (StatOf(u.backup)) RenameFile(u.backup, u.path);
      EraseIfThere(u.backup);
      break;
  }
}

// Undoes the notes, last first. A note that fails does not stop the others; the first failure
// is thrown at the end, and the journal stays for the next open. Every note can be undone
// twice, so a crash while undoing is repaired by undoing again.
void UndoAll(const std::vector<StoreChange::Undo>& notes) {
  std::set<std::string> touched;
  std::exception_ptr failure;
  for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
    touched.insert(it->path);
    try {
      UndoOne(*it);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  SyncFolders(touched);
  if (failure) std::rethrow_exception(failure);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes "<name>.~XXXXXX" files beside `path`: temporary files and second names left by a
// change that a crash stopped before or after its journal; and the spare of a program that
// ended without closing the database.
void RemoveLeftoversBeside(const std::string& path) {
  const std::string prefix = NameOf(path) + kTempMarker;
  const std::string folder = FolderOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : found) EraseIfThere(folder + "/" + name);
  EraseIfThere(SpareOf(path));
}

std::string ClaimPath(const CardDatabase& db) { return db.idx + kTempMarker + "claim"; }

// ---- The claim: the four paths of the database whose journal holds the notes of a set of
// files, sealed like the journal ----

constexpr std::array<uint8_t, 4> kClaimMagic = {'K', 'M', 'C', '1'};

void WriteClaim(const std::string& path, const CardDatabase& owner) {
  std::vector<uint8_t> bytes(kClaimMagic.begin(), kClaimMagic.end());
  for (const std::string* p : {&owner.mus, &owner.idx, &owner.tag, &owner.dat}) PutString(bytes, *p);
  WriteSealed(path, std::move(bytes));
}

std::optional<CardDatabase> ReadClaim(const std::string& path, std::size_t size) {
  const std::vector<uint8_t> bytes = ReadRange(path, 0, size);
  std::optional<Reader> sealed = OpenSealed(bytes, kClaimMagic);
  if (!sealed) return std::nullopt;
  Reader& in = *sealed;
  CardDatabase owner;
  for (std::string* p : {&owner.mus, &owner.idx, &owner.tag, &owner.dat}) *p = in.String();
  if (!in.ok() || !in.at_end() || owner.idx.empty()) return std::nullopt;
  return owner;
}

// The notes of the database's journal, when it has one; DamagedJournal when it cannot be read
// back, since a journal under its name was complete when it got the name.
std::optional<std::vector<StoreChange::Undo>> ReadJournal(const CardDatabase& db) {
  const std::string journal = JournalPath(db);
  const auto st = StatOf(journal);
  if (!st) return std::nullopt;
  auto notes = DecodeJournal(ReadRange(journal, 0, static_cast<std::size_t>(st->st_size)));
  if (!notes) throw DamagedJournal(journal);
  return notes;
}

// Whether two paths name one file: the same file where both exist, else the same name in the
// same folder, however the paths are spelled.
bool SameFile(const std::string& a, const std::string& b) {
  const auto same = [](const std::optional<struct stat>& x, const std::optional<struct stat>& y) {
    return x && y && x->st_dev == y->st_dev && x->st_ino == y->st_ino;
  };
  const auto sa = StatOf(a);
  const auto sb = StatOf(b);
  if (sa && sb) return same(sa, sb);
  return NameOf(a) == NameOf(b) && same(StatOf(FolderOf(a)), StatOf(FolderOf(b)));
}

// Whether the journal of `owner` holds notes on the files of `set`: a change of `owner` that
// claimed them, or its undo, was stopped dead and is still to be undone, since the change
// that writes them holds the set's lock, as does the caller. A damaged journal of `owner` is
// DamagedJournal: the claimed files cannot be settled either.
bool JournalHoldsClaim(const CardDatabase& owner, const CardDatabase& set) {
  const auto notes = ReadJournal(owner);
  if (!notes) return false;
  const std::array<const std::string*, 4> files = {&set.mus, &set.idx, &set.tag, &set.dat};
  return std::any_of(notes->begin(), notes->end(), [&](const StoreChange::Undo& u) {
    return std::any_of(files.begin(), files.end(), [&](const std::string* file) { return SameFile(u.path, *file); });
  });
}

// Settles the database that claims the files of `db`, if a change of it was stopped dead, and
// erases the claim.
void SettleClaimOn(const CardDatabase& db) {
  const std::string claim = ClaimPath(db);
  const auto st = StatOf(claim);
  if (!st) return;
  const auto owner = ReadClaim(claim, static_cast<std::size_t>(st->st_size));
  if (owner && owner->idx != db.idx && JournalHoldsClaim(*owner, db)) {
    try {
      const DatabaseLock settled(*owner);  // undoes its journal
    } catch (const DatabaseBusy&) {
      // The copy of the program that holds it settled it when it took the lock, unless it is
      // doing so just now.
      if (JournalHoldsClaim(*owner, db)) throw;
    }
  }
  EraseIfThere(claim);
  SyncFolderOf(claim);
}

}  // namespace

std::string JournalPath(const CardDatabase& db) { return RealPath(db.idx) + kTempMarker + "journal"; }

DamagedJournal::DamagedJournal(const std::string& journal)
    : std::runtime_error("Das \u00c4nderungsprotokoll \u201e" + journal +
                         "\u201c ist besch\u00e4digt. Die Datenbank wird nicht ge\u00f6ffnet, damit keine Karte "
                         "verloren geht.") {}

void UndoInterruptedChange(const CardDatabase& db) {
  const auto notes = ReadJournal(db);
  if (!notes) return;
  UndoAll(*notes);
  const std::string journal = JournalPath(db);
  EraseFile(journal);
  SyncFolderOf(journal);
}

void CheckJournal(const CardDatabase& db) { ReadJournal(db); }

void SettleDatabase(const CardDatabase& db) {
  SettleClaimOn(db);
  UndoInterruptedChange(db);
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) RemoveLeftoversBeside(*path);
  // The repair's copies of the old index and LastIndex are written anew beside them, too.
  for (const std::string* path : {&db.idx, &db.tag}) RemoveLeftoversBeside(*path + ".bak");
}

std::string PendingChange(const CardDatabase& db) {
  for (const std::string& path : {JournalPath(db), ClaimPath(RealFiles(db))}) {
    if (StatOf(path)) return path;
  }
  return {};
}

// ---- StoreChange ----

StoreChange::StoreChange(const CardDatabase& db) : db_(RealFiles(db)) {
  if (db_.idx.empty()) throw IoError(kFileNotFound);
  UndoInterruptedChange(db_);
}

StoreChange::~StoreChange() {
  if (committed_) return;
  for (const Step& s : steps_) {
    if (!s.temp.empty()) ::unlink(s.temp.c_str());
  }
}

void StoreChange::WriteRecord(const std::string& path, std::size_t record_size, int64_t n,
                              std::span<const uint8_t> bytes, bool create) {
  if (n < 0 || path.empty()) throw IoError(n < 0 ? kReadPastEof : kFileNotFound);
  steps_.push_back({.kind = Step::Kind::kWrite,
                    .path = RealPath(path),
                    .offset = n * static_cast<int64_t>(record_size),
                    .bytes = std::vector<uint8_t>(bytes.begin(), bytes.end()),
                    .create = create});
}

void StoreChange::WriteCard(int64_t n, const CardRecord& card, bool create) {
  std::array<uint8_t, CardRecord::kSize> buf{};
  EncodeCard(card, buf);
  WriteRecord(db_.mus, buf.size(), n, buf, create);
}

void StoreChange::WriteTrackList(int64_t n, const TrackListRecord& list, bool create) {
  std::array<uint8_t, TrackListRecord::kSize> buf{};
  EncodeTrackList(list, buf);
  WriteRecord(db_.dat, buf.size(), n, buf, create);
}

void StoreChange::WriteLastIndex(int32_t last_index, bool create) {
  std::array<uint8_t, kLastIndexSize> buf{};
  PutInt32(buf.data(), last_index);
  WriteRecord(db_.tag, buf.size(), 0, buf, create);
}

void StoreChange::ReplaceFile(const std::string& path, std::size_t record_size,
                              const std::function<void(RecordFile&)>& fill, bool keep_spare) {
  // A link stays a link: its target is the file replaced, beside which the new content lies.
  // The content is flushed with the journal at Commit(), in one go with it.
  const std::string file = ReplacementTarget(path);
  const bool spare = keep_spare && HeldByThisProgram(db_);
  const std::string temp = WriteTempBeside(file, record_size, fill, false, spare);
  steps_.push_back({.kind = Step::Kind::kReplace, .path = file, .temp = temp, .spare = spare});
}

void StoreChange::RemoveFile(const std::string& path) {
  steps_.push_back({.kind = Step::Kind::kRemove, .path = RealPath(path)});
}

void StoreChange::Claim(const CardDatabase& other) { claimed_.push_back(RealFiles(other)); }

void StoreChange::Commit() {
  const std::string journal = JournalPath(db_);
  // 1. The undo notes, taken before anything is changed.
  std::vector<std::string> second_names;
  std::vector<std::string> spares;  // for each second name, the spare it becomes, or empty
  try {
    for (const Step& s : steps_) {
      const auto st = StatOf(s.path);
      switch (s.kind) {
        case Step::Kind::kWrite:
          if (!st) {
            if (!s.create) throw IoError(kFileNotFound);
            undo_.push_back({.kind = Undo::Kind::kErase, .path = s.path});
            break;
          }
          // A write inside the old length needs no truncation to undo it.
          if (s.offset + static_cast<int64_t>(s.bytes.size()) > st->st_size) {
            undo_.push_back({.kind = Undo::Kind::kTruncate, .path = s.path, .value = st->st_size});
          }
          if (s.offset < st->st_size) {
            const auto length = std::min<int64_t>(static_cast<int64_t>(s.bytes.size()), st->st_size - s.offset);
            undo_.push_back({.kind = Undo::Kind::kRestoreBytes,
                             .path = s.path,
                             .value = s.offset,
                             .bytes = ReadRange(s.path, s.offset, static_cast<std::size_t>(length))});
          }
          break;
        case Step::Kind::kReplace:
        case Step::Kind::kRemove:
          if (!st) {
            if (s.kind == Step::Kind::kRemove) throw IoError(kFileNotFound);
            undo_.push_back({.kind = Undo::Kind::kErase, .path = s.path});
          } else {
            second_names.push_back(SecondNameOf(s.path));
            spares.push_back(s.spare ? SpareOf(s.path) : std::string());
            undo_.push_back({.kind = Undo::Kind::kRestoreFile, .path = s.path, .backup = second_names.back()});
          }
          if (!s.temp.empty()) undo_.push_back({.kind = Undo::Kind::kErase, .path = s.temp});
          break;
      }
    }
    // The claims stay until the journal is gone: an undo stopped dead is undone again, and
    // until then no other change may write the claimed files.
    for (const CardDatabase& other : claimed_) WriteClaim(ClaimPath(other), db_);
    std::vector<std::string> temps;
    for (const Step& s : steps_) {
      if (!s.temp.empty()) temps.push_back(s.temp);
    }
    WriteJournal(journal, undo_, temps);
  } catch (...) {
    // Nothing of the database has changed yet.
    for (const std::string& name : second_names) ::unlink(name.c_str());
    ::unlink(journal.c_str());
    for (const CardDatabase& other : claimed_) ::unlink(ClaimPath(other).c_str());
    undo_.clear();
    throw;
  }
  // 2. and 3. The steps, then the journal erased: the change is done.
  try {
    Carry();
    EraseFile(journal);
    SyncFolderOf(journal);
  } catch (...) {
    try {
      UndoAll(undo_);
      EraseFile(journal);
      SyncFolderOf(journal);
      for (const CardDatabase& other : claimed_) ::unlink(ClaimPath(other).c_str());
    } catch (...) {
      // The journal stays; the next open or change of the database undoes the rest.
    }
    throw;
  }
  committed_ = true;
  // Done: a claim that a crash leaves from here on names a journal that no longer holds it.
  for (const CardDatabase& other : claimed_) {
    BeforeFileChange();
    ::unlink(ClaimPath(other).c_str());
  }
  // A replaced file kept as a spare keeps its blocks; one a crash leaves under its second name
  // is removed on the next open.
  for (std::size_t i = 0; i < second_names.size(); ++i) {
    if (!spares[i].empty() && ::rename(second_names[i].c_str(), spares[i].c_str()) == 0) second_names[i].clear();
  }
  LetGoOf(second_names);
}

void StoreChange::Carry() {
  // The steps, then one flush of every file written and of every folder whose names changed
  // (a file created, renamed over or erased): all before the journal goes, which is all that
  // matters, since until then a crash undoes the change.
  std::set<std::string> written;
  std::vector<std::string> renamed;  // created, renamed over or erased
  for (const Step& s : steps_) {
    switch (s.kind) {
      case Step::Kind::kWrite:
        if (s.create && !FileExists(s.path)) renamed.push_back(s.path);
        WriteRange(s.path, s.offset, s.bytes, s.create, false);
        written.insert(s.path);
        break;
      case Step::Kind::kReplace:
        RenameFile(s.temp, s.path);
        renamed.push_back(s.path);
        break;
      case Step::Kind::kRemove:
        EraseFile(s.path);
        renamed.push_back(s.path);
        break;
    }
  }
  FlushFiles(written);
  SyncFolders(renamed);
}

}  // namespace musik
