// DatabaseLock and SameDatabase: one copy of the program per database.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {
namespace {

// The real index paths of the databases whose lock this program holds.
std::mutex held_mutex;
std::multiset<std::string> held_indexes;

// Opens the lock file for writing (created when missing) or for reading only.
int OpenLockFile(const std::string& path, bool writing) {
  if (const int fault = OpenFault(path, writing)) {
    errno = fault;
    return -1;
  }
  if (writing) return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool OnReadOnlyMedium(const std::string& path, int write_error) {
  if (write_error == EROFS) return true;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  struct statvfs medium {};
  return ::statvfs(folder.empty() ? "." : folder.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
}

bool AnyWritable(const CardDatabase& db) {
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) {
    if (FileExists(*path) && !WriteProtected(*path)) return true;
  }
  return false;
}

// An exclusive flock without waiting: false when another holds it.
bool Flock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  const int err = errno;
  if (err == EWOULDBLOCK) return false;
  ThrowErrno(err);
}

}  // namespace

std::string LockRefusedNotice(const std::string& lock_file) {
  return "Die Datei kann nicht geöffnet werden, weil sich ihre Sperrdatei „" + lock_file +
         "“ weder anlegen noch sperren lässt.";
}

std::string UnsettledNotice(const std::string& pending) {
  return "Die Datei kann nicht geöffnet werden: die unterbrochene Änderung „" + pending +
         "“ lässt sich nicht rückgängig machen, weil hier nichts geschrieben werden darf.";
}

DatabaseLock::DatabaseLock(const CardDatabase& db, Settle settle)
    : db_(db), real_(RealFiles(db)), path_(real_.idx + kTempMarker + "lock") {
  int write_error = 0;
  // A lock file erased by its last holder between our open and our lock is not the lock any
  // more: take the lock on the file that now has the name.
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    int fd = OpenLockFile(path_, true);
    write_error = fd < 0 ? errno : 0;
    // Another user's lock file: an flock on a descriptor for reading excludes as well.
    int read_error = 0;
    if (fd < 0 && (write_error == EACCES || write_error == EPERM || write_error == EROFS)) {
      fd = OpenLockFile(path_, false);
      read_error = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
      OpenWithoutLock(write_error, read_error);
      return;
    }
    try {
      if (!Flock(fd)) throw DatabaseBusy();
    } catch (...) {
      ::close(fd);
      throw;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  if (fd_ < 0) throw DatabaseBusy();
  try {
    // The card file by its identity: another name of it (a hard link) is the same database.
    mus_fd_ = ::open(real_.mus.c_str(), O_RDONLY | O_CLOEXEC);
    if (mus_fd_ >= 0 && !Flock(mus_fd_)) throw DatabaseBusy();
    if (settle == Settle::kNo) {
      // Locked as it is.
    } else if (!OnReadOnlyMedium(path_, write_error)) {
      SettleDatabase(real_);
    } else if (const std::string pending = PendingChange(real_); !pending.empty()) {
      throw IoError(kAccessDenied, UnsettledNotice(pending));
    }
  } catch (...) {
    Release();
    throw;
  }
  const std::lock_guard guard(held_mutex);
  held_indexes.insert(real_.idx);
  held_ = true;
}

void DatabaseLock::OpenWithoutLock(int write_error, int read_error) {
  const bool unwritable_folder =
      (write_error == EACCES || write_error == EPERM) && read_error == ENOENT && !AnyWritable(real_);
  if (OnReadOnlyMedium(path_, write_error) || unwritable_folder) {
    if (const std::string pending = PendingChange(real_); !pending.empty()) {
      throw IoError(kAccessDenied, UnsettledNotice(pending));
    }
    return;
  }
  if (write_error == ENOENT || write_error == ENOTDIR) return;  // no such folder
  throw IoError(kAccessDenied, LockRefusedNotice(path_));
}

void DatabaseLock::Release() {
  if (held_) {
    // The spare goes while the lock is still held, so that it is never another copy's.
    ::unlink(SpareOf(real_.idx).c_str());
    const std::lock_guard guard(held_mutex);
    held_indexes.erase(held_indexes.find(real_.idx));
    held_ = false;
  }
  if (mus_fd_ >= 0) ::close(mus_fd_);
  mus_fd_ = -1;
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

DatabaseLock::~DatabaseLock() { Release(); }

bool HeldByThisProgram(const CardDatabase& real) {
  const std::lock_guard guard(held_mutex);
  return held_indexes.count(real.idx) > 0;
}

bool SameDatabase(const CardDatabase& a, const CardDatabase& b) {
  // Databases that share any of the four files are one: "x.mus" and "x.MUS" share the index.
  const std::array<std::pair<const std::string*, const std::string*>, 4> pairs = {
      {{&a.mus, &b.mus}, {&a.idx, &b.idx}, {&a.tag, &b.tag}, {&a.dat, &b.dat}}};
  for (const auto& [x, y] : pairs) {
    struct stat sx {};
    struct stat sy {};
    if (::stat(x->c_str(), &sx) == 0 && ::stat(y->c_str(), &sy) == 0) {
      if (sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino) return true;
      continue;
    }
    std::error_code ex;
    std::error_code ey;
    const auto px = std::filesystem::weakly_canonical(std::filesystem::absolute(*x, ex), ex);
    const auto py = std::filesystem::weakly_canonical(std::filesystem::absolute(*y, ey), ey);
    if (ex || ey ? *x == *y : px == py) return true;
  }
  return false;
}

}  // namespace musik
