// One bit per record of a file, for the walks that test every record once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/io_error.h"

namespace musik {

// One bit per record of a file: whether a test passed the record.
class RecordBits {
 public:
  explicit RecordBits(int64_t count) : count_(count), words_(static_cast<std::size_t>(count + 63) / 64) {}
  int64_t count() const { return count_; }
  void Set(int64_t record) { words_[static_cast<std::size_t>(record / 64)] |= uint64_t{1} << (record % 64); }
  // Whether the record passed; a record outside the file is "Lesen nach Dateiende (EOF)",
  // as a read of it would be.
  bool Passed(int64_t record) const {
    if (record < 0 || record >= count_) throw IoError(kReadPastEof);
    return (words_[static_cast<std::size_t>(record / 64)] >> (record % 64) & 1) != 0;
  }

 private:
  int64_t count_;
  std::vector<uint64_t> words_;
};

}  // namespace musik
