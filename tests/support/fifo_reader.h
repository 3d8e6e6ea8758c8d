// FifoReader: a FIFO made in a test with a reader that collects what is written into it.
#pragma once

#include <string>
#include <thread>

namespace musik::testing {

// Makes the FIFO `path` and reads it on a thread of its own. It also holds the FIFO open for
// writing, so that the reader waits for Finish(), also when a writer replaced the FIFO instead
// of writing into it (the reader then gets nothing, and never hangs).
class FifoReader {
 public:
  explicit FifoReader(const std::string& path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool ready() const { return reader_ >= 0 && holder_ >= 0; }
  // Lets the reader reach the end and returns all it read.
  std::string Finish();

 private:
  int reader_ = -1;
  int holder_ = -1;
  std::string got_;
  std::thread thread_;
};

}  // namespace musik::testing
