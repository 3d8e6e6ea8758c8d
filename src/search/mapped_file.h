// MappedRecordFile: a record file opened read-only for one scan and seen in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace musik {

// Scans visit cards in index order, which is not record order. Mapping the file lets them
// reach any record without a read call and touch only the bytes they look at (the used
// rows of a track list, not all 5802 bytes). Where the file cannot be mapped, records are
// read one at a time instead. Opening is checked like every file access; a record that is
// not wholly in the file, or a negative record number, is "Lesen nach Dateiende (EOF)".
class MappedRecordFile {
 public:
  enum class Access {
    kMapped,    // mapped when the platform allows it, else read record by record
    kReadEach,  // always read record by record
  };

  MappedRecordFile(const std::string& path, std::size_t record_size, Access access = Access::kMapped);
  ~MappedRecordFile();
  MappedRecordFile(const MappedRecordFile&) = delete;
  MappedRecordFile& operator=(const MappedRecordFile&) = delete;

  int64_t record_count() const { return record_count_; }
  bool mapped() const { return map_ != nullptr; }

  // The bytes of record n (record_size of them). They stay valid until the next call when
  // the file is read record by record, else until the file is destroyed.
  const uint8_t* Record(int64_t n);

  // A hint that the bytes at `offset` inside record n will be needed soon.
  void Prefetch(int64_t n, std::size_t offset) const {
    if (map_ != nullptr && n >= 0 && n < record_count_ && offset < record_size_) {
      const uint8_t* p = map_ + static_cast<std::size_t>(n) * record_size_ + offset;
#if defined(__x86_64__) || defined(__i386__)
      // GCC 12 drops __builtin_prefetch on addresses computed from members like these.
      asm volatile("prefetcht0 %0" : : "m"(*p));
#else
      __builtin_prefetch(p);
#endif
    }
  }

 private:
  std::size_t record_size_;
  int fd_ = -1;
  int64_t record_count_ = 0;
  const uint8_t* map_ = nullptr;
  std::size_t map_length_ = 0;
  std::vector<uint8_t> buffer_;  // the record read last, when the file is not mapped
};

}  // namespace musik
