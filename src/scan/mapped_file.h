// MappedRecordFile: a record file seen read-only in memory, mapped again only when it changed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace musik {

class FileMapping;

// Scans visit cards in index order, which is not record order. Mapping the file lets them
// reach any record without a read call and touch only the bytes they look at (the used
// rows of a track list, not all 5802 bytes). Where the file cannot be mapped, records are
// read one at a time instead. Opening is checked like every file access; a record that is
// not wholly in the file, or a negative record number, is "Lesen nach Dateiende (EOF)".
//
// Kept mappings. Mapping a file of 1.2 GB and unmapping it again costs tens of
// milliseconds of kernel time, more than a scan of the used track rows itself. So the
// mapping of a path outlives the scan: the next MappedRecordFile of the same path takes it
// over when one stat() shows the same file (device and inode), size, modification and
// change time, and maps the file anew when anything differs. This is not a cache: a
// shared read-only mapping holds no copy of the data, every read goes to the page cache
// that writes of this and every other program go through, so a scan always sees the bytes
// the file holds at that moment. Only the length and the file itself are taken from the
// earlier command, and those are what the check compares: a record written in place shows
// through the mapping (and changes the times), a longer or shorter file changes the size,
// an index replaced by a rename is another inode. The last few paths mapped are kept; an
// older one is unmapped when another path needs its place.
//
// A mapped file can be shortened under the scan (by another program, or a network or
// removable drive going away). Touching a page past the new end raises SIGBUS. A handler,
// installed with the first mapping, looks the faulting address up among the live mappings;
// when it lies in one, it puts a page of zeros in place so that the read can finish and
// marks that mapping as damaged (a damaged mapping is never taken over). The scan asks
// after each visited item (damage_events(), one load) and then fails with "Lesen nach
// Dateiende (EOF)". A SIGBUS anywhere else takes the action it had before.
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
  // All records in one piece (record_count() of them), or nullptr when the file is not mapped.
  const uint8_t* mapped_records() const { return map_; }

  // The bytes of record n (record_size of them). They stay valid until the next call when
  // the file is read record by record, else until the file is destroyed.
  const uint8_t* Record(int64_t n);

  // A hint that the bytes at `offset` inside record n will be needed soon.
  void Prefetch(int64_t n, std::size_t offset) const {
    if (map_ != nullptr && n >= 0 && n < record_count_ && offset < record_size_) {
      PrefetchLine(map_ + static_cast<std::size_t>(n) * record_size_ + offset);
    }
  }
  // The same for the first `bytes` bytes of record n (1..record size), each cache line once.
  void PrefetchFirst(int64_t n, std::size_t bytes) const {
    if (map_ == nullptr || n < 0 || n >= record_count_) return;
    const uint8_t* record = map_ + static_cast<std::size_t>(n) * record_size_;
    const auto first_line = reinterpret_cast<uintptr_t>(record) & ~uintptr_t{63};
    for (uintptr_t line = first_line; line < reinterpret_cast<uintptr_t>(record) + bytes; line += 64) {
      PrefetchLine(record + (line - first_line));
    }
  }

  // How many pages of any mapping were found cut off from their file so far. It changes
  // only when something went wrong, so comparing it with an earlier value is the cheap
  // test after each item; damaged() then says whether this file was hit.
  static unsigned damage_events() { return damage_events_.load(std::memory_order_relaxed); }
  bool damaged() const;
  // Whether the path no longer shows the file as it was opened: another file under its name,
  // or another size, modification or change time (a write by another program).
  bool Changed() const;
  // Fails with "Lesen nach Dateiende (EOF)" when a page of this mapping was cut off, or
  // when the file is now shorter than the records it was opened with.
  void CheckIntact() const;

  // Unmaps every kept mapping that no MappedRecordFile uses (for a database that is closed).
  static void ReleaseKept();

 private:
  friend struct MappingGuard;
  static inline std::atomic<unsigned> damage_events_{0};

  static void PrefetchLine(const uint8_t* p) {
#if defined(__x86_64__) || defined(__i386__)
    // GCC 12 drops __builtin_prefetch on addresses computed from members like these.
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
  }

  std::string path_;
  std::size_t record_size_;
  std::shared_ptr<FileMapping> file_;  // the open file and, when mapped, its mapping
  int64_t record_count_ = 0;
  const uint8_t* map_ = nullptr;
  std::vector<uint8_t> buffer_;  // the record read last, when the file is not mapped
};

}  // namespace musik
