/*
 * Opening fixes the record count and tries one mapping of the whole records; Record then returns a
 * pointer into it, or fills a single reused buffer when there is no mapping.
 */
#include "search/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/io_error.h"

namespace musik {

MappedRecordFile::MappedRecordFile(const std::string& path, std::size_t record_size, Access access)
    : record_size_(record_size) {
  if (path.empty()) throw IoError(kFileNotFound);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here;
    // close may overwrite errno.
    const int err = errno;
    ::close(fd_);
    ThrowErrno(err);
  }
  // Division drops an incomplete last record: 12000 bytes with records of 5802 give 2.
  record_count_ = static_cast<int64_t>(st.st_size) / static_cast<int64_t>(record_size_);
  const std::size_t length = static_cast<std::size_t>(record_count_) * record_size_;
  // mmap rejects a length of zero, so an empty file stays unmapped.
  if (length > 0 && access == Access::kMapped) {
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
    if (p != MAP_FAILED) {
      map_ = static_cast<const uint8_t*>(p);
      map_length_ = length;
    }
  }
  if (map_ == nullptr) buffer_.resize(record_size_);
}

MappedRecordFile::~MappedRecordFile() {
  if (map_ != nullptr) ::munmap(const_cast<uint8_t*>(map_), map_length_);
  if (fd_ >= 0) ::close(fd_);
}

const uint8_t* MappedRecordFile::Record(int64_t n) {
  if (n < 0 || n >= record_count_) throw IoError(kReadPastEof);
  const std::size_t offset = static_cast<std::size_t>(n) * record_size_;
  if (map_ != nullptr) return map_ + offset;
  std::size_t done = 0;
  while (done < record_size_) {
    const ssize_t got =
        ::pread(fd_, buffer_.data() + done, record_size_ - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    // A short read continues at `done`; zero bytes means the file shrank after it was counted.
    if (got == 0) throw IoError(kReadPastEof);
    done += static_cast<std::size_t>(got);
  }
  return buffer_.data();
}

}  // namespace musik
