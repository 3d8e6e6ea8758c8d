/*
 * A thread drains the FIFO into a string that is handed out only after the thread has been joined.
 */
#include "support/fifo_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace musik::testing {

FifoReader::FifoReader(const std::string& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) return;
  // Opened without waiting for a writer, then waiting on every read.
  reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (reader_ < 0) return;
  // This does not block, because the read end is already open.
  holder_ = ::open(path.c_str(), O_WRONLY);
  ::fcntl(reader_, F_SETFL, 0);
  thread_ = std::thread([this] {
    char buf[4096];
    for (ssize_t n; (n = ::read(reader_, buf, sizeof buf)) > 0;) got_.append(buf, static_cast<std::size_t>(n));
  });
}

FifoReader::~FifoReader() { Finish(); }

std::string FifoReader::Finish() {
  // Closing the held write end comes before the join: while it is open, read never reports the
  // end. The -1 values make a second call harmless.
  if (holder_ >= 0) ::close(holder_);
  holder_ = -1;
  if (thread_.joinable()) thread_.join();
  if (reader_ >= 0) ::close(reader_);
  reader_ = -1;
  return got_;
}

}  // namespace musik::testing
