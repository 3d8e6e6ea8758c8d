#include "tools/card_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scan/scan.h"
#include "store/cp1252.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "tools/card_identity.h"
#include "tools/delimited_text.h"
#include "tools/import_formats.h"

namespace musik {
namespace {

// A header line ends within this many characters, or the input is no import file.
constexpr std::size_t kHeaderLimit = 64 * 1024;

bool IsEmptyRow(const DelimitedRow& row, char separator) {
  return std::all_of(row.fields.begin(), row.fields.end(), [&](const std::string& f) {
    return std::all_of(f.begin(), f.end(), [&](char c) { return c == separator || c == ' ' || c == '\t'; });
  });
}

// The release ids named in a Bemerkung ("release_id 123").
void CollectReleaseIds(std::string_view note, std::unordered_set<std::string>& ids) {
  constexpr std::string_view kLabel = "release_id ";
  for (std::size_t at = note.find(kLabel); at != std::string_view::npos; at = note.find(kLabel, at + 1)) {
    std::size_t end = at + kLabel.size();
    while (end < note.size() && note[end] >= '0' && note[end] <= '9') ++end;
    if (end > at + kLabel.size()) ids.emplace(note.substr(at + kLabel.size(), end - at - kLabel.size()));
  }
}

// A set of numbered keys found by their hashes (open addressing, for a count of keys known
// in advance): a slot holds half of the hash and the key's number, eight bytes; the key
// itself is asked for only when those match.
class KeySet {
 public:
  explicit KeySet(std::size_t count) {
    while (size_ < 2 * count) size_ *= 2;
    slots_.reset(static_cast<uint64_t*>(std::calloc(size_, sizeof(uint64_t))));  // fresh zeros, not written
    if (!slots_) throw std::bad_alloc();
  }
  static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  // Asks the processor to fetch the slot of a hash that Insert will soon look at.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & (size_ - 1)]); }
  // Adds key number `number` (below 2^32 - 1) with its Hash; false when an equal key was
  // there already. `key_of(n)` gives the key of an earlier number.
  template <class KeyOf>
  bool Insert(std::string_view key, uint64_t hash, uint32_t number, const KeyOf& key_of) {
    const uint64_t tag = hash >> 32;
    for (std::size_t i = hash & (size_ - 1);; i = (i + 1) & (size_ - 1)) {
      const uint64_t slot = slots_[i];
      if (slot == 0) {
        slots_[i] = tag << 32 | (uint64_t{number} + 1);
        return true;
      }
      if (slot >> 32 == tag && key_of(static_cast<uint32_t>(slot) - 1) == key) return false;
    }
  }

 private:
  struct Free {
    void operator()(uint64_t* p) const { std::free(p); }
  };
  std::size_t size_ = 16;
  std::unique_ptr<uint64_t[], Free> slots_;
};

}  // namespace

ImportReading ReadRows(ImportText& text, LineReader& lines, const FormatChoice& choice, char separator,
                       int64_t size_hint) {
  ImportReading reading;
  // Rows of the exports are some 60 bytes long, and a card's text is about as long as its
  // row (labels in the Bemerkung make it longer): room for a few more saves copying them all
  // while the block grows (pages of room never used are never touched).
  const auto bytes = static_cast<std::size_t>(std::clamp<int64_t>(size_hint, 0, int64_t{1} << 30));
  reading.cards.Reserve(bytes / 40, bytes + bytes / 2);
  reading.format = choice.format;
  reading.unused_columns = choice.unused_columns;
  CardMaker maker(reading);
  const bool split = choice.mapper->SplitsRows();
  DelimitedRow row;
  for (;;) {
    if (split) {
      if (!lines.NextRow(row, separator, QuoteRules::kCsv)) break;
    } else {
      row.fields.resize(1);
      if (!lines.Next(row.fields[0], row.line, row.cut)) break;
    }
    if (IsEmptyRow(row, separator)) {
      ++reading.empty_rows;
      continue;
    }
    if (row.cut) {
      maker.Warn(row.line, "Zeile l\u00e4nger als " + std::to_string(LineReader::kMaxLine) +
                               " Zeichen, der Rest nicht \u00fcbernommen");
    }
    choice.mapper->Map(row, maker);
  }
  maker.Finish();
  for (int line : text.bad_byte_lines()) maker.Warn(line, "Bytes, die kein UTF-8 sind, durch \"?\" ersetzt");
  std::stable_sort(maker.warnings.begin(), maker.warnings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  reading.warnings.reserve(maker.warnings.size());
  for (const auto& [line, warning] : maker.warnings) {
    reading.warnings.push_back("Zeile " + std::to_string(line) + ": " + warning);
  }
  reading.replaced_characters = text.replaced();
  return reading;
}

ImportReading ReadImport(const ByteReader& read, int64_t size_hint) {
  ImportText text(read);
  LineReader lines(text);
  std::string header_line;
  std::vector<std::string> header;
  char separator = '\t';
  std::optional<FormatChoice> choice;
  if (lines.Header(header_line, kHeaderLimit)) {
    separator = DetectSeparator(header_line);
    SplitFields(header_line, separator, QuoteRules::kCsv, header);
    choice = ChooseFormat(header, separator, header_line.starts_with('"'), text.first_line_end_is_lf());
  }
  if (!choice) {
    throw ImportError("Unbekanntes Format: die Kopfzeile passt weder zum eigenen Export noch zu einem der beiden "
                      "Sammlungsexporte.");
  }
  return ReadRows(text, lines, *choice, separator, size_hint);
}

ImportReading ParseImport(std::string_view bytes) { return ReadImport(ReadString(bytes)); }

ImportReading ReadFileWith(const std::string& path,
                           const std::function<ImportReading(const ByteReader&, int64_t size_hint)>& read) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    ThrowErrno(EISDIR);
  }
  try {
    ImportReading reading = read(ReadDescriptor(fd), S_ISREG(st.st_mode) ? st.st_size : 0);
    ::close(fd);
    return reading;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

ImportReading ReadImportFile(const std::string& path) {
  return ReadFileWith(path, [](const ByteReader& read, int64_t size_hint) { return ReadImport(read, size_hint); });
}

std::vector<bool> FindDuplicates(const CardDatabase& db, const ImportedCards& cards) {
  std::vector<bool> duplicate(cards.size(), false);
  std::unordered_set<std::string> ids;
  const int32_t last = FileExists(db.tag) ? ReadLastIndex(db) : -1;
  const auto stored = static_cast<uint32_t>(last + 1);
  KeySet keys(cards.size() + stored);
  // The keys of the stored cards are kept (numbers 0..stored-1); those of the new cards
  // (numbers from `stored` on) are made again in the rare case that an equal one is asked for.
  std::string stored_keys;
  std::vector<uint64_t> stored_at;  // offset << 8 | length
  std::string again;
  const auto key_of = [&](uint32_t n) -> std::string_view {
    if (n < stored) return std::string_view(stored_keys).substr(stored_at[n] >> 8, stored_at[n] & 0xFF);
    const ImportedFields card = cards[n - stored].card;
    DuplicateKeyInto(again, card[CardField::Titel], card[CardField::Herausgeber]);
    return again;
  };
  if (last >= 0) {
    std::string key;
    stored_at.reserve(stored);
    ForEachCardInRecordOrder(db, last, {.cards = true}, [&](const ScanItem& item) {
      const CardView card = item.card();
      DuplicateKeyInto(key, card[CardField::Titel], card[CardField::Herausgeber]);
      const auto n = static_cast<uint32_t>(stored_at.size());
      stored_at.push_back(stored_keys.size() << 8 | key.size());
      stored_keys += key;
      keys.Insert(key, KeySet::Hash(key), n, key_of);
      CollectReleaseIds(card[CardField::Bemerkung], ids);
    });
  }
  // In groups, whose slots are fetched while the keys are made.
  constexpr std::size_t kGroup = 16;
  std::array<std::string, kGroup> group;
  std::array<uint64_t, kGroup> hashes{};
  for (std::size_t start = 0; start < cards.size(); start += kGroup) {
    const std::size_t n = std::min(kGroup, cards.size() - start);
    for (std::size_t k = 0; k < n; ++k) {
      const ImportedFields card = cards[start + k].card;
      DuplicateKeyInto(group[k], card[CardField::Titel], card[CardField::Herausgeber]);
      hashes[k] = KeySet::Hash(group[k]);
      keys.Prefetch(hashes[k]);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = start + k;
      const bool known = !keys.Insert(group[k], hashes[k], stored + static_cast<uint32_t>(i), key_of);
      const std::string_view id = cards[i].release_id;
      const bool known_id = !id.empty() && !ids.emplace(id).second;
      duplicate[i] = known || known_id;
    }
  }
  return duplicate;
}

namespace {

// Writes `bytes` at byte `offset` of a file opened with record size 1, leaving out the
// whole pages of zeros: they stay holes, which read as zeros and cost no writing and no
// flushing (the empty track lists of a large import are almost all zeros).
void WriteLeavingZeroPages(RecordFile& out, int64_t offset, std::span<const uint8_t> bytes) {
  // Skipped pages read as zeros only where the file has no earlier content, so `out` must be a
  // newly made file. StageNewRecords therefore uses this within ReplaceFile and without
  // keep_spare.
  constexpr int64_t kPage = 4096;
  const auto size = static_cast<int64_t>(bytes.size());
  int64_t run = 0;  // start of the bytes not yet written, relative to `offset`
  for (int64_t at = 0; at < size;) {
    // Pages are counted from the start of the file, not of `bytes`. With offset 6000 the first
    // piece ends at 8192 - 6000 = 2192; it is no whole page and is written even if it is all
    // zeros. The next piece runs from 2192 to 6288, one full page.
    const int64_t page_end = std::min(size, (offset + at) / kPage * kPage + kPage - offset);
    const bool zeros = (page_end - at) == kPage &&
                       std::all_of(bytes.begin() + at, bytes.begin() + page_end, [](uint8_t b) { return b == 0; });
    if (zeros) {
      // The bytes gathered before the hole go out in one write; after it the run starts anew
      // behind the zero page.
      if (at > run) out.WriteBlock(offset + run, static_cast<std::size_t>(at - run), bytes.subspan(run, at - run));
      run = page_end;
    }
    at = page_end;
  }
  // When `bytes` ends with a zero page nothing is written here, and the file may stay shorter than
  // intended; StageNewRecords sets the final length.
  if (size > run) out.WriteBlock(offset + run, static_cast<std::size_t>(size - run), bytes.subspan(run));
}

// The byte ranges [begin, end) of the first `size` bytes of a file that hold data, in order;
// the rest are holes. All of them where the system cannot tell.
std::vector<std::pair<int64_t, int64_t>> DataRanges(const std::string& path, int64_t size) {
  std::vector<std::pair<int64_t, int64_t>> ranges;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {{0, size}};
  for (int64_t at = 0; at < size;) {
    const off_t begin = ::lseek(fd, at, SEEK_DATA);
    if (begin < 0) {
      if (errno != ENXIO) ranges.emplace_back(at, size);  // ENXIO: only a hole is left
      break;
    }
    off_t end = ::lseek(fd, begin, SEEK_HOLE);
    if (end < 0) end = size;
    ranges.emplace_back(begin, std::min<int64_t>(end, size));
    at = end;
  }
  ::close(fd);
  return ranges;
}

// New records at first..first+count-1 of a record file, staged in the change. Up to a few
// megabytes they are written in place (extending the file); a larger block goes into a new
// file written beside the old one (its records before and after the block copied), so that
// the change never holds more than one block in memory.
// `zeros(i)` tells that record i is all zeros (an empty track list), which a large block then
// neither encodes nor scans.
template <class Encode, class Zeros>
void StageNewRecords(StoreChange& change, const std::string& path, std::size_t record_size, int64_t first,
                     std::size_t count, const Encode& encode, const Zeros& zeros) {
  constexpr std::size_t kInPlaceBytes = 16 << 20;
  constexpr std::size_t kBlockRecords = 1024;
  if (count * record_size <= kInPlaceBytes) {
    std::vector<uint8_t> bytes(count * record_size);
    for (std::size_t i = 0; i < count; ++i) encode(i, bytes.data() + i * record_size);
    change.WriteRecord(path, record_size, first, bytes, true);
    return;
  }
  const auto size = static_cast<int64_t>(record_size);
  change.ReplaceFile(path, 1, [&](RecordFile& out) {
    std::optional<RecordFile> old;
    int64_t old_count = 0;
    if (FileExists(path)) {
      old.emplace(path, record_size, RecordFile::Mode::Read);
      old_count = old->RecordCount();
    }
    std::vector<uint8_t> block(kBlockRecords * record_size);
    // Blocks of the old file that lie wholly in its holes (the empty track lists of earlier
    // imports) are neither read nor written: they stay holes, which read as zeros.
    const std::vector<std::pair<int64_t, int64_t>> data = old ? DataRanges(path, old_count * size) : decltype(data){};
    std::size_t next_data = 0;
    const auto holds_data = [&](int64_t begin, int64_t end) {
      while (next_data < data.size() && data[next_data].second <= begin) ++next_data;
      return next_data < data.size() && data[next_data].first < end;
    };
    const auto copy = [&](int64_t from, int64_t to) {
      for (int64_t r = from; r < to;) {
        const auto n = static_cast<std::size_t>(std::min<int64_t>(kBlockRecords, to - r));
        if (!holds_data(r * size, (r + static_cast<int64_t>(n)) * size)) {
          r += static_cast<int64_t>(n);
          continue;
        }
        std::fill(block.begin(), block.end(), 0);
        if (r < old_count) old->ReadBlock(r, n, block);
        WriteLeavingZeroPages(out, r * size, std::span(block).first(n * record_size));
        r += static_cast<int64_t>(n);
      }
    };
    copy(0, first);
    for (std::size_t i = 0; i < count;) {
      const std::size_t n = std::min(kBlockRecords, count - i);
      bool all_zeros = true;
      for (std::size_t k = 0; k < n && all_zeros; ++k) all_zeros = zeros(i + k);
      if (all_zeros) {
        i += n;  // a hole, which reads as zeros
        continue;
      }
      for (std::size_t k = 0; k < n; ++k) encode(i + k, block.data() + k * record_size);
      WriteLeavingZeroPages(out, (first + static_cast<int64_t>(i)) * size, std::span(block).first(n * record_size));
      i += n;
    }
    const int64_t end = std::max<int64_t>(first + static_cast<int64_t>(count), old_count);
    copy(first + static_cast<int64_t>(count), old_count);
    if (old) old->Close();
    // A hole at the end gives the file no length: its last byte, a zero, is written.
    if (out.RecordCount() < end * size) {
      const uint8_t zero = 0;
      out.WriteBlock(end * size - 1, 1, std::span(&zero, 1));
    }
  });
}

// The numbers 0..count-1 in the order of their keys, equal keys in the order of the numbers.
// The first 24 bytes of each key, read as three big-endian numbers, and its length decide
// the comparisons of keys up to 24 bytes long without going to the key (a shorter key is one
// whose missing bytes read as zeros), and give those keys back in their order without
// going to them either.
template <class Key>
class KeyOrder {
 public:
  KeyOrder(std::size_t count, const Key& key) : key_(key), count_(count) {
    // The program's own export lists the cards in title order: such an input needs no sort.
    std::size_t sorted = 1;
    while (sorted < count && CompareKeys(key(sorted - 1), key(sorted)) <= 0) ++sorted;
    if (sorted >= count) return;
    items_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view k = key(i);
      unsigned char bytes[kPrefix] = {};
      std::memcpy(bytes, k.data(), std::min(k.size(), kPrefix));
      Item& item = items_[i];
      for (std::size_t w = 0; w < kWords; ++w) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + 8 * w, 8);
        item.prefix[w] = __builtin_bswap64(word);
      }
      item.index = static_cast<uint32_t>(i);
      item.length = static_cast<uint32_t>(k.size());
    }
    std::sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
      for (std::size_t w = 0; w < kWords; ++w) {
        if (a.prefix[w] != b.prefix[w]) return a.prefix[w] < b.prefix[w];
      }
      if (a.length <= kPrefix && b.length <= kPrefix) {
        return a.length != b.length ? a.length < b.length : a.index < b.index;
      }
      const int c = CompareKeys(key(a.index), key(b.index));
      return c != 0 ? c < 0 : a.index < b.index;
    });
  }

  std::size_t size() const { return count_; }
  // The number at place j of the order.
  std::size_t Number(std::size_t j) const { return items_.empty() ? j : items_[j].index; }
  // The key at place j (valid until the next call).
  std::string_view KeyAt(std::size_t j) {
    if (items_.empty()) return key_(j);
    const Item& item = items_[j];
    if (item.length > kPrefix) return key_(item.index);
    for (std::size_t w = 0; w < kWords; ++w) {
      const uint64_t word = __builtin_bswap64(item.prefix[w]);
      std::memcpy(text_ + 8 * w, &word, 8);
    }
    return {text_, item.length};
  }

 private:
  static constexpr std::size_t kWords = 3;
  static constexpr std::size_t kPrefix = 8 * kWords;
  struct Item {
    uint64_t prefix[kWords];
    uint32_t index;
    uint32_t length;
  };
  const Key& key_;
  std::size_t count_;
  std::vector<Item> items_;  // empty when the numbers are in order already
  char text_[kPrefix];
};

}  // namespace

void ImportCards(const CardDatabase& db, const std::vector<ImportedCard>& cards, bool take_lock) {
  ImportedCards packed;
  for (const ImportedCard& card : cards) packed.Add(card);
  ImportCards(db, packed, take_lock);
}

void ImportCards(const CardDatabase& db, const ImportedCards& cards, bool take_lock) {
  if (cards.empty()) return;
  std::optional<DatabaseLock> lock;
  if (take_lock) lock.emplace(db);
  const bool exists = FileExists(db.tag);
  const IndexImage image = exists ? ReadIndexImage(db) : IndexImage{};
  const int32_t first = exists ? NextFreeRecordNumberIn(db, image) : 0;

  // The new entries in key order, equal keys in the order of the input.
  const auto key = [&](std::size_t i) { return cards.Titel(i); };
  KeyOrder order(cards.size(), key);

  StoreChange change(db);
  StageNewRecords(change, db.mus, CardRecord::kSize, first, cards.size(), [&](std::size_t i, uint8_t* out) {
    cards.Encode(i, std::span<uint8_t, CardRecord::kSize>(out, CardRecord::kSize));
  }, [](std::size_t) { return false; });
  // One record reused for every track list: only the rows set for the last card are cleared.
  TrackListRecord list;
  StageNewRecords(change, db.dat, TrackListRecord::kSize, first, cards.size(), [&](std::size_t i, uint8_t* out) {
    const std::vector<Track>& rows = cards[i].tracks;
    for (int r = 1; r <= list.row_count; ++r) list.row(r) = {};
    list.row_count = static_cast<int16_t>(rows.size());
    std::copy(rows.begin(), rows.end(), list.rows.begin());
    EncodeTrackList(list, std::span<uint8_t, TrackListRecord::kSize>(out, TrackListRecord::kSize));
  }, [&](std::size_t i) { return cards[i].tracks.empty(); });
  // One merge: an old entry goes before new ones with an equal key, as if each new card had
  // been saved after it.
  change.ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& out) {
    constexpr std::size_t kEntry = IndexEntry::kSize;
    const std::size_t old_count = image.records.size() / kEntry;
    std::vector<uint8_t> block;
    block.reserve(4096 * kEntry);
    int64_t written = 0;
    const auto flush = [&] {
      out.WriteBlock(written, block.size() / kEntry, block);
      written += static_cast<int64_t>(block.size() / kEntry);
      block.clear();
    };
    std::size_t i = 0;
    std::size_t j = 0;
    std::array<uint8_t, kEntry> entry{};
    while (i < old_count || j < order.size()) {
      const uint8_t* old = i < old_count ? image.records.data() + i * kEntry : nullptr;
      const std::string_view next = j < order.size() ? order.KeyAt(j) : std::string_view();
      if (old != nullptr && (j == order.size() || CompareKeys(GetTextView(old, IndexEntry::kKeyCapacity), next) <= 0)) {
        block.insert(block.end(), old, old + kEntry);
        ++i;
      } else {
        // The entry's bytes as EncodeIndexEntry writes them, without a string of its own.
        PutText(entry.data(), IndexEntry::kKeyCapacity, next);
        PutInt32(entry.data() + IndexEntry::kRecordNumberOffset, first + static_cast<int32_t>(order.Number(j)));
        block.insert(block.end(), entry.begin(), entry.end());
        ++j;
      }
      if (block.size() >= 4096 * kEntry) flush();
    }
    if (!block.empty()) flush();
  });
  change.WriteLastIndex(image.last_index + static_cast<int32_t>(cards.size()), true);
  change.Commit();
}

}  // namespace musik
