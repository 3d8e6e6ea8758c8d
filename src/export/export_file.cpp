#include "export/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "store/io_error.h"

namespace musik {

ExportFile::ExportFile(const std::string& target) : target_(target), temp_(target + ".XXXXXX") {
  if (target.empty()) throw IoError(kFileNotFound);
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) ThrowErrno(errno);
  // mkstemp makes the file private; the export gets the permissions of the file it replaces,
  // or the usual ones of a new file.
  struct stat st {};
  mode_t mode = 0;
  if (::stat(target_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    const int err = errno;
    ::close(fd_);
    ::unlink(temp_.c_str());
    fd_ = -1;
    ThrowErrno(err);
  }
  buffer_.reserve(kBlockSize + 4096);
}

ExportFile::~ExportFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

void ExportFile::Flush(bool all) {
  if (buffer_.size() < kBlockSize && !all) return;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (put == 0) throw IoError(kDiskFull);
    done += static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

void ExportFile::Commit() {
  Flush(true);
  if (::fsync(fd_) != 0) ThrowErrno(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp_.c_str());
    ThrowErrno(err);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_.c_str());
    ThrowErrno(err);
  }
}

}  // namespace musik
