#include "store/index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>

#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {
namespace {

constexpr std::size_t kEntrySize = IndexEntry::kSize;
// Entries per block when the index is walked: 4096 entries, 220 KiB.
constexpr std::size_t kBlockEntries = 4096;

std::string_view KeyOf(const uint8_t* record) { return GetTextView(record, IndexEntry::kKeyCapacity); }
int32_t RecordNumberOf(const uint8_t* record) { return GetInt32(record + IndexEntry::kRecordNumberOffset); }

// LongInt arithmetic as the files store it: wraps instead of overflowing.
int32_t AddWrapped(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

// The number of valid entries for a LastIndex (none for -1 or below).
std::size_t EntryCount(int32_t last_index) {
  return last_index < 0 ? 0 : static_cast<std::size_t>(last_index) + 1;
}

// Among `count` whole records: the first whose key sorts after `key`, or count.
std::size_t FirstKeyAfter(const uint8_t* records, std::size_t count, std::string_view key) {
  for (std::size_t i = 0; i < count; ++i) {
    if (CompareKeys(KeyOf(records + i * kEntrySize), key) > 0) return i;
  }
  return count;
}

// The lowest and highest record numbers (signed) seen so far, both starting at 0.
struct RecordNumberRange {
  int32_t lowest = 0;
  int32_t highest = 0;
  // Takes in the record numbers of `count` whole records.
  void Widen(const uint8_t* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const int32_t n = RecordNumberOf(records + i * kEntrySize);
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
    }
  }
};

// The first `bytes` bytes of the file in a private mapping (a write changes this process's copy
// of a page only), its pages taken from the page cache at once; null where the file is shorter
// or cannot be mapped.
std::shared_ptr<uint8_t> MapPrivately(const std::string& path, std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= bytes) {
    // Filled in for reading, then made writable: filled in for writing, every page would be
    // copied at once.
    at = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at != MAP_FAILED && ::mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0) {
      ::munmap(at, bytes);
      at = MAP_FAILED;
    }
  }
  ::close(fd);
  if (at == MAP_FAILED) return nullptr;
  return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(at), [bytes](uint8_t* p) { ::munmap(p, bytes); });
}

// The whole records of a file ("Datei nicht gefunden" when it is missing).
int64_t RecordsIn(const std::string& path, std::size_t record_size) {
  RecordFile file(path, record_size, RecordFile::Mode::Read);
  const int64_t count = file.RecordCount();
  file.Close();
  return count;
}

// Walks the valid entries 0..last_index in blocks, in ascending order, with one buffer.
// visit(first_position, records, count) returns true to stop early. When the file ends before
// last_index, the records that were there are visited first and then the read past the end
// is reported, as a walk entry by entry would find it.
template <class Visit>
void ScanIndex(const CardDatabase& db, int32_t last_index, Visit visit) {
  RecordFile file(db.idx, kEntrySize, RecordFile::Mode::Read);
  const std::size_t total = EntryCount(last_index);
  std::vector<uint8_t> block(std::min(total, kBlockEntries) * kEntrySize);
  for (std::size_t first = 0; first < total;) {
    const std::size_t want = std::min(kBlockEntries, total - first);
    const std::size_t got = file.ReadBlock(static_cast<int64_t>(first), want, block);
    if (visit(first, block.data(), got)) break;
    if (got < want) throw IoError(kReadPastEof);
    first += got;
  }
  file.Close();
}

}  // namespace

int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);  // compares unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int32_t FindInsertPosition(const CardDatabase& db, std::string_view key) {
  if (!FileExists(db.tag)) return 0;
  const int32_t last_index = ReadLastIndex(db);
  int32_t position = AddWrapped(last_index, 1);
  ScanIndex(db, last_index, [&](std::size_t first, const uint8_t* records, std::size_t count) {
    const std::size_t i = FirstKeyAfter(records, count, key);
    if (i == count) return false;
    position = static_cast<int32_t>(first + i);
    return true;
  });
  return position;
}

int32_t ReadCheckedLastIndex(const CardDatabase& db) { return CheckLastIndex(db, ReadLastIndex(db)); }

int32_t CheckLastIndex(const CardDatabase& db, int32_t last_index) {
  if (last_index < -1) throw IoError(kReadPastEof);
  if (last_index >= 0 && RecordsIn(db.idx, kEntrySize) <= last_index) throw IoError(kReadPastEof);
  return last_index;
}

void CheckRecordNumbers(const CardDatabase& db, int32_t lowest, int32_t highest) {
  if (lowest < 0 || highest >= RecordsIn(db.mus, CardRecord::kSize) ||
      highest >= RecordsIn(db.dat, TrackListRecord::kSize)) {
    throw IoError(kReadPastEof);
  }
}

std::size_t PositionsInIndexFile(const CardDatabase& db, int32_t last_index) {
  if (last_index < 0) return 0;
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(db.idx, error);
  if (error) return 0;
  return static_cast<std::size_t>(
      std::min<std::uintmax_t>(static_cast<std::uintmax_t>(last_index) + 1, bytes / IndexEntry::kSize));
}

int32_t NextFreeRecordNumber(const CardDatabase& db) {
  if (!FileExists(db.tag)) return 0;
  const int32_t last_index = ReadLastIndex(db);
  RecordNumberRange range;
  ScanIndex(db, last_index, [&](std::size_t, const uint8_t* records, std::size_t count) {
    range.Widen(records, count);
    return false;
  });
  return AddWrapped(range.highest, 1);
}

void InsertIndexEntry(const CardDatabase& db, int32_t position, std::string_view key, int32_t record_number) {
  WriteIndexWithEntry(db, ReadIndexImage(db), position, key, record_number);
}

void RemoveIndexEntry(const CardDatabase& db, int32_t position) {
  StoreChange change(db);
  StageRemoveIndexEntry(change, db, position);
  change.Commit();
}

void StageRemoveIndexEntry(StoreChange& change, const CardDatabase& db, int32_t position) {
  const int32_t last_index = ReadLastIndex(db);
  std::size_t size = 0;
  {
    RecordFile file(db.idx, 1, RecordFile::Mode::Read);
    size = static_cast<std::size_t>(file.RecordCount());
    file.Close();
  }
  // Entries position+1..last_index move to position..last_index-1; every other byte stays: the
  // new file is the old one's bytes before the entry, after it up to the end of the entries,
  // and from the last entry (a stale copy stays behind) to the end of the file.
  const int64_t from = static_cast<int64_t>(position) + 1;
  const int64_t end = static_cast<int64_t>(last_index) + 1;
  if (position < 0) throw IoError(kReadPastEof);
  if (from < end && static_cast<int64_t>(size / kEntrySize) < end) throw IoError(kReadPastEof);
  // The old bytes are only read: a private mapping shares the file's cached pages.
  std::shared_ptr<uint8_t> mapping = MapPrivately(db.idx, size);
  std::vector<uint8_t> read;
  if (!mapping) {
    read.resize(size);
    RecordFile file(db.idx, 1, RecordFile::Mode::Read);
    if (file.ReadBlock(0, size, read) != size) throw IoError(kReadPastEof);
    file.Close();
  }
  const std::span<const uint8_t> old = mapping ? std::span<const uint8_t>(mapping.get(), size)
                                               : std::span<const uint8_t>(read);
  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // offset and length in the old file
  if (from < end) {
    const auto at = [](int64_t entry) { return static_cast<std::size_t>(entry) * kEntrySize; };
    pieces = {{0, at(position)}, {at(from), at(end) - at(from)}, {at(end - 1), size - at(end - 1)}};
  } else {
    pieces = {{0, size}};
  }
  change.ReplaceFile(
      db.idx, 1, [&](RecordFile& file) {
        int64_t written = 0;
        for (const auto& [offset, length] : pieces) {
          if (length > 0) file.WriteBlock(written, length, old.subspan(offset, length));
          written += static_cast<int64_t>(length);
        }
      },
      true);
  change.WriteLastIndex(AddWrapped(last_index, -1));
}

IndexImage ReadIndexImage(const CardDatabase& db) {
  IndexImage image;
  image.last_index = ReadLastIndex(db);
  if (image.last_index < -1) throw IoError(kReadPastEof);
  const std::size_t total = EntryCount(image.last_index);
  RecordFile file(db.idx, kEntrySize, RecordFile::Mode::Read);
  // Checked before allocating, so a damaged LastIndex cannot ask for more than the file holds.
  if (file.RecordCount() < static_cast<int64_t>(total)) throw IoError(kReadPastEof);
  image.mapping = MapPrivately(db.idx, total * kEntrySize);
  if (image.mapping) {
    image.records = std::span(image.mapping.get(), total * kEntrySize);
  } else {
    image.block.Reserve(total * kEntrySize);
    image.block.Extend(total * kEntrySize);
    image.records = std::span(reinterpret_cast<uint8_t*>(image.block.data()), image.block.size());
    if (file.ReadBlock(0, total, image.records) < total) throw IoError(kReadPastEof);
  }
  file.Close();
  // Only a record not yet in the stored form is written to (a mapped page is then copied).
  for (std::size_t i = 0; i < total; ++i) {
    uint8_t* record = image.records.data() + i * kEntrySize;
    const std::size_t length = std::min<std::size_t>(record[0], IndexEntry::kKeyCapacity);
    if (record[0] != length) record[0] = static_cast<uint8_t>(length);
    uint8_t* rest = record + 1 + length;
    const std::size_t rest_size = IndexEntry::kKeyCapacity - length;
    if (rest_size > 0 && (rest[0] != 0 || std::memcmp(rest, rest + 1, rest_size - 1) != 0)) {
      std::memset(rest, 0, rest_size);
    }
  }
  return image;
}

int32_t InsertPositionIn(const IndexImage& image, std::string_view key) {
  return static_cast<int32_t>(FirstKeyAfter(image.records.data(), image.records.size() / kEntrySize, key));
}

int32_t NextFreeRecordNumberIn(const CardDatabase& db, const IndexImage& image) {
  const std::size_t count = image.records.size() / kEntrySize;
  RecordNumberRange range;
  range.Widen(image.records.data(), count);
  if (count > 0) CheckRecordNumbers(db, range.lowest, range.highest);
  return AddWrapped(range.highest, 1);
}

namespace {

// The new index of an insertion: the image's entries with the new one at `position`.
std::function<void(RecordFile&)> IndexWithEntry(const IndexImage& image, int32_t position, std::string_view key,
                                                int32_t record_number) {
  const std::size_t count = image.records.size() / kEntrySize;
  // Only 0..LastIndex+1 can come from FindInsertPosition; anything else would need entries the
  // index does not hold.
  if (position < 0 || static_cast<std::size_t>(position) > count) throw IoError(kReadPastEof);
  std::array<uint8_t, kEntrySize> entry{};
  EncodeIndexEntry({CutText(key, IndexEntry::kKeyCapacity), record_number}, entry);
  return [&image, position, count, entry](RecordFile& file) {
    const auto head = static_cast<std::size_t>(position);
    const std::span<const uint8_t> old(image.records);
    if (head > 0) file.WriteBlock(0, head, old.first(head * kEntrySize));
    file.Write(position, entry);
    if (count > head) file.WriteBlock(position + 1, count - head, old.subspan(head * kEntrySize));
  };
}

}  // namespace

void WriteIndexWithEntry(const CardDatabase& db, const IndexImage& image, int32_t position, std::string_view key,
                         int32_t record_number) {
  ReplaceFile(db.idx, kEntrySize, IndexWithEntry(image, position, key, record_number));
}

void StageIndexWithEntry(StoreChange& change, const CardDatabase& db, const IndexImage& image, int32_t position,
                         std::string_view key, int32_t record_number) {
  change.ReplaceFile(db.idx, kEntrySize, IndexWithEntry(image, position, key, record_number), true);
  change.WriteLastIndex(AddWrapped(image.last_index, 1));
}

}  // namespace musik
