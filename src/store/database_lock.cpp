// DatabaseLock and SameDatabase: one copy of the program per database.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {

DatabaseLock::DatabaseLock(const CardDatabase& db) : db_(db), path_(db.idx + kTempMarker + "lock") {
  // A lock file erased by its last holder between our open and our lock is not the lock any
  // more: take the lock on the file that now has the name.
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;  // a read-only medium or a missing folder: the first access reports it
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) throw DatabaseBusy();
      ThrowErrno(err);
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
    SettleDatabase(db_);
  } catch (...) {
    ::unlink(path_.c_str());
    ::close(fd_);
    throw;
  }
}

DatabaseLock::~DatabaseLock() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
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
