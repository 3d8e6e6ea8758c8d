#include "search/marked_set.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "scan/scan.h"
#include "search/marking.h"
#include "store/index.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {
namespace {

// Whole records gathered and written to a record file about 256 KiB at a time.
class BlockWriter {
 public:
  BlockWriter(RecordFile& file, std::size_t record_size)
      : file_(file), record_size_(record_size), per_block_(std::max<std::size_t>(1, (256 << 10) / record_size)) {
    buffer_.reserve(per_block_ * record_size_);
  }
  void Add(std::span<const uint8_t> record) {
    buffer_.insert(buffer_.end(), record.begin(), record.end());
    if (buffer_.size() == per_block_ * record_size_) Flush();
  }
  void Flush() {
    const std::size_t count = buffer_.size() / record_size_;
    if (count == 0) return;
    file_.WriteBlock(next_, count, buffer_);
    next_ += static_cast<int64_t>(count);
    buffer_.clear();
  }

 private:
  RecordFile& file_;
  std::size_t record_size_;
  std::size_t per_block_;
  std::vector<uint8_t> buffer_;
  int64_t next_ = 0;
};

// An index entry as a rewrite stores it: the key (at most 50 bytes) and the record number.
void AppendEntry(std::vector<uint8_t>& records, std::string_view key, int32_t record_number) {
  const std::size_t at = records.size();
  records.resize(at + IndexEntry::kSize, 0);
  PutText(records.data() + at, IndexEntry::kKeyCapacity, key);
  PutInt32(records.data() + at + IndexEntry::kRecordNumberOffset, record_number);
}

// Whether a card at 0..LastIndex passes `test` of its flag.
template <class Test>
bool AnyCardFlagged(const CardDatabase& db, const Test& test) {
  const int32_t last_index = ReadCheckedLastIndex(db);
  if (last_index < 0) return false;
  CardScan scan(db, last_index, {.cards = true});
  return scan
      .FindNextRecordMatch(0, {.cards = true}, [&](const uint8_t* card) { return test(GetInt16(card)); }, kFlagBytes)
      .has_value();
}

}  // namespace

bool AnyCardToDelete(const CardDatabase& db) {
  return AnyCardFlagged(db, [](int16_t flag) { return flag != 0; });
}

bool AnyCardToCopy(const CardDatabase& db) {
  return AnyCardFlagged(db, [](int16_t flag) { return flag == kMarked; });
}

int32_t DeleteMarkedCards(const CardDatabase& db, Progress* progress) {
  // Checked first: the room reserved is then bounded by the entries the .IDX file holds.
  const int32_t last_index = ReadCheckedLastIndex(db);
  std::vector<uint8_t> kept;
  kept.reserve(static_cast<std::size_t>(int64_t{last_index} + 1) * IndexEntry::kSize);
  {
    // The flags front to back, then the index in order.
    CardScan scan(db, last_index, {.cards = true});
    scan.ReportTo(progress);
    const RecordBits marked =
        scan.TestEveryRecord({.cards = true}, [](const uint8_t* card) { return GetInt16(card) != 0; }, kFlagBytes);
    scan.ForEach(
        0,
        [&](const ScanItem& item) {
          if (!marked.Passed(item.record_number())) AppendEntry(kept, item.key(), item.record_number());
        },
        ScanFiles{});
  }
  const auto count = static_cast<int32_t>(kept.size() / IndexEntry::kSize);
  // Nothing dropped: the index stays as it is.
  if (count == last_index + 1) return count;
  // The new index replaces the old one and then the .TAG is written, in one change.
  StoreChange change(db);
  change.ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& file) {
    if (count > 0) file.WriteBlock(0, static_cast<std::size_t>(count), kept);
  });
  change.WriteLastIndex(count - 1);
  change.Commit();
  return count;
}

CopyOutcome CopyMarkedCards(const CardDatabase& source, const CardDatabase& target, Progress* progress) {
  if (SameDatabase(source, target)) return CopyOutcome::kTargetIsOpen;
  // A damaged .TAG of the source fails before the target is touched.
  const int32_t last_index = ReadCheckedLastIndex(source);
  // A copy of no card would be an empty database, which no one asked for.
  if (!AnyCardToCopy(source)) return CopyOutcome::kNoneMarked;
  const DatabaseLock lock(target);
  CardScan scan(source, last_index, {.cards = true, .tracks = true});
  scan.ReportTo(progress);
  // The four files are written under temporary names and take the target's names together.
  StoreChange change(target);
  std::vector<uint8_t> entries;
  // The cards, gathering the index of the copy on the way.
  change.ReplaceFile(target.mus, CardRecord::kSize, [&](RecordFile& file) {
    BlockWriter out(file, CardRecord::kSize);
    scan.ForEach(
        0,
        [&](const ScanItem& item) {
          const CardView card = item.card();
          if (card.marked() != kMarked) return;
          AppendEntry(entries, item.key(), static_cast<int32_t>(entries.size() / IndexEntry::kSize));
          out.Add(card.bytes());
        },
        ScanFiles{.cards = true});
    out.Flush();
  });
  // The track lists in the same order. Every card's track list must be there, as for a read
  // of each one.
  change.ReplaceFile(target.dat, TrackListRecord::kSize, [&](RecordFile& file) {
    BlockWriter out(file, TrackListRecord::kSize);
    scan.ForEach(
        0,
        [&](const ScanItem& item) {
          const TrackListView tracks = item.tracks();
          if (item.card().marked() == kMarked) out.Add(tracks.bytes());
        },
        ScanFiles{.cards = true});
    out.Flush();
  });
  const auto count = static_cast<int32_t>(entries.size() / IndexEntry::kSize);
  change.ReplaceFile(target.idx, IndexEntry::kSize, [&](RecordFile& file) {
    if (count > 0) file.WriteBlock(0, static_cast<std::size_t>(count), entries);
  });
  change.ReplaceFile(target.tag, kLastIndexSize, [&](RecordFile& file) {
    std::array<uint8_t, kLastIndexSize> tag{};
    PutInt32(tag.data(), count - 1);
    file.Write(0, tag);
  });
  change.Commit();
  return CopyOutcome::kCopied;
}

}  // namespace musik
