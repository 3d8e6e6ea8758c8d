#include "store/journal_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>

#include "store/io_error.h"
#include "store/journal_codec.h"
#include "store/record_file.h"

namespace musik::journal {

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
                bool flush) {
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

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

template <class Paths>
void SyncFoldersOf(const Paths& paths) {
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    if (folders.insert(FolderOf(path)).second) SyncFolderOf(path);
  }
}

}  // namespace

void SyncFolders(const std::vector<std::string>& paths) { SyncFoldersOf(paths); }
void SyncFolders(const std::set<std::string>& paths) { SyncFoldersOf(paths); }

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

void StartWriteOut(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
}

void EraseIfThere(const std::string& path) {
  if (!StatOf(path)) return;
  BeforeFileChange();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno);
}

// The journal and the claim are sealed: their magic and content, then the checksum of both.
// Each is written in one go under a temporary name of the index it lies beside (its path up to
// its ".~", so a leftover one is removed when that database is settled), flushed to disk, and
// only then renamed to its path, before its folder is flushed: under its name a sealed file is
// always complete. The contents of all are flushed together; the names follow one by one, so
// that a claim is on the disk before the journal that holds the notes on the claimed files.
void WriteSealed(std::vector<Sealed> files) {
  std::vector<std::string> temps;
  const auto remove_temps = [&] {
    for (const std::string& temp : temps) {
      if (!temp.empty()) ::unlink(temp.c_str());
    }
  };
  try {
    for (Sealed& f : files) {
      Seal(f.bytes);
      temps.push_back(CreateTempBeside(f.path.substr(0, f.path.rfind(kTempMarker))));
      RecordFile file(temps.back(), 1, RecordFile::Mode::Create);
      file.WriteBlock(0, f.bytes.size(), f.bytes);
      file.Close();
    }
    FlushFiles(std::set<std::string>(temps.begin(), temps.end()));
    for (std::size_t i = 0; i < files.size(); ++i) {
      RenameFile(temps[i], files[i].path);
      temps[i].clear();
      std::vector<std::string> folders(files[i].named);
      folders.push_back(files[i].path);
      SyncFolders(folders);
    }
  } catch (...) {
    remove_temps();
    throw;
  }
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

std::string ClaimPath(const CardDatabase& db) { return db.idx + kTempMarker + "claim"; }

// ---- The claim: the four paths of the database whose journal holds the notes of a set of
// files, sealed like the journal ----

namespace {

constexpr std::array<uint8_t, 4> kClaimMagic = {'K', 'M', 'C', '1'};

}  // namespace

std::vector<uint8_t> EncodeClaim(const CardDatabase& owner) {
  std::vector<uint8_t> bytes(kClaimMagic.begin(), kClaimMagic.end());
  for (const std::string* p : {&owner.mus, &owner.idx, &owner.tag, &owner.dat}) PutString(bytes, *p);
  return bytes;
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

}  // namespace musik::journal
