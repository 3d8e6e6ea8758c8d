// Scans over a card database in index (title) order, for searches, marking, lists, printing and export.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "scan/card_views.h"
#include "scan/mapped_file.h"
#include "scan/progress.h"
#include "scan/record_bits.h"
#include "scan/terms.h"
#include "store/card_database.h"
#include "store/io_error.h"
#include "store/records.h"

namespace musik {

class RecordFile;

// The record files a scan reads besides the index. The .IDX file is always read.
struct ScanFiles {
  bool cards = false;   // .MUS
  bool tracks = false;  // .DAT
  // With tracks: the walk reads the rows' times (the statistics), which are then fetched
  // ahead instead of the first titles and performers.
  bool track_times = false;
};

class CardScan;
template <class Test>
class RecordMatchWalk;

// One index position met by a scan. card() and tracks() read the record the entry names;
// a negative record number or one past the end of the file is IoError 100, raised when the
// record is asked for. Views stay valid until the next position is visited.
class ScanItem {
 public:
  int32_t position() const { return position_; }
  int32_t record_number() const { return record_number_; }
  // The title the card was entered under (read from the index entry when asked for).
  std::string_view key() const {
    const std::size_t length = entry_[0] < IndexEntry::kKeyCapacity ? entry_[0] : IndexEntry::kKeyCapacity;
    return {reinterpret_cast<const char*>(entry_ + 1), length};
  }
  CardView card() const;                         // needs a scan with ScanFiles::cards
  TrackListView tracks() const;                  // needs a scan with ScanFiles::tracks

 private:
  friend class CardScan;
  ScanItem(CardScan* scan, int32_t position, int32_t record_number, const uint8_t* entry)
      : scan_(scan), position_(position), record_number_(record_number), entry_(entry) {}
  CardScan* scan_;
  int32_t position_;
  int32_t record_number_;
  const uint8_t* entry_;  // the position's index entry
};

using ItemTest = std::function<bool(const ScanItem&)>;
using ItemVisitor = std::function<void(const ScanItem&)>;
using KeyTest = std::function<bool(std::string_view key)>;
using CardTest = std::function<bool(const CardView&)>;
using TrackTest = std::function<bool(const TrackListView&)>;

// The scan of one command over positions 0..last_index (the caller reads LastIndex from the
// .TAG file). It opens the .IDX file and then the files asked for, keeps them across
// several calls (one per "Weiter suchen?" answered Ja) and lets them go when it is
// destroyed. All three are reached through MappedRecordFile, whose mappings stay for the
// next command as long as the files are unchanged (see there); an index that cannot be
// mapped is read in large blocks. Positions past the end of the .IDX file are IoError 100
// when the walk reaches them, as a read of that entry would be.
class CardScan {
 public:
  CardScan(const CardDatabase& db, int32_t last_index, ScanFiles files);
  ~CardScan();
  CardScan(const CardScan&) = delete;
  CardScan& operator=(const CardScan&) = delete;

  int32_t last_index() const { return last_index_; }
  ScanFiles files() const { return files_; }
  // The walks of this scan report to `progress` (none: nullptr) and stop with Cancelled when
  // it says so.
  void ReportTo(Progress* progress) { progress_ = progress; }

  // The first position in from..last_index, ascending, whose item passes test, a callable
  // bool(const ScanItem&). A negative `from` starts at 0. `prefetch` names the records the
  // test reads (by default all files of the scan), so that they are fetched ahead of the walk.
  template <class Test>
  std::optional<int32_t> FindNext(int32_t from, const Test& test) { return FindNext(from, test, files_); }
  template <class Test>
  std::optional<int32_t> FindNext(int32_t from, const Test& test, ScanFiles prefetch);
  // The last position in 0..from, descending (a `from` above last_index starts at last_index).
  template <class Test>
  std::optional<int32_t> FindPrev(int32_t from, const Test& test) { return FindPrev(from, test, files_); }
  template <class Test>
  std::optional<int32_t> FindPrev(int32_t from, const Test& test, ScanFiles prefetch);
  // Visits every position from..last_index in ascending order; visit is void(const ScanItem&).
  template <class Visit>
  void ForEach(int32_t from, const Visit& visit) { ForEach(from, visit, files_); }
  template <class Visit>
  void ForEach(int32_t from, const Visit& visit, ScanFiles prefetch) {
    FindNext(
        from,
        [&](const ScanItem& item) {
          visit(item);
          return false;
        },
        prefetch);
  }

  // Visits every position 0..last_index once, in the order of the record numbers their
  // entries name, which is the order of the .MUS and .DAT files, instead of title order:
  // for work whose result does not depend on the order (counting, setting every mark,
  // filling a table by item.position()), which then reads the files front to back instead
  // of jumping through them. Positions past the end of the index, and entries naming a
  // record outside a file the scan reads, fail with IoError 100 before the first visit.
  // Without ScanFiles::cards or ::tracks there is no record to read and the walk is in
  // index order. visit is void(const ScanItem&).
  template <class Visit>
  void ForEachInRecordOrder(const Visit& visit);

  // The first position in from..last_index whose key the two terms match (the title
  // search). The keys of a mapped index are searched many at a time (slot_search.h).
  std::optional<int32_t> FindNextKeyMatch(int32_t from, const TwoTermMatcher& matcher);

  // The first position in from..last_index whose card (`file` is ScanFiles{.cards = true})
  // or track list (ScanFiles{.tracks = true}) passes `test`, which gets the record's bytes,
  // depends on nothing else and has no effect. The same position that FindNext would find,
  // found for a long walk without its random reads: a first stretch of positions is walked
  // in title order, so that a hit near the start comes at once; then every record of the
  // file is tested front to back (TestEveryRecord), and the rest of the index is walked to
  // the first position whose record passed. A damaged entry fails where the walk gets to
  // it. A test of a card that reads only its first `tested` bytes (the flag: 2) says so,
  // and only those are fetched ahead of the walk.
  template <class Test>
  std::optional<int32_t> FindNextRecordMatch(int32_t from, ScanFiles file, const Test& test,
                                             std::size_t tested = CardRecord::kSize) {
    return FindRecordMatch(from, true, file, test, tested);
  }
  // The same backward: the last position in 0..from (from above last_index starts there),
  // as FindPrev would find it.
  template <class Test>
  std::optional<int32_t> FindPrevRecordMatch(int32_t from, ScanFiles file, const Test& test,
                                             std::size_t tested = CardRecord::kSize) {
    return FindRecordMatch(from, false, file, test, tested);
  }

  // Every record of the file (ScanFiles{.cards = true} or {.tracks = true}) tested front to
  // back, one bit each: for a walk over all positions that needs one yes or no per record
  // (the flags, a field's match), which then looks the bits up in index order instead of
  // reading the records in title order. The test gets the record's bytes; of a card it
  // reads the first `tested` bytes, of a track list the used rows.
  template <class Test>
  RecordBits TestEveryRecord(ScanFiles file, const Test& test, std::size_t tested = CardRecord::kSize);

  // Tests on the index key alone, on the card, or on the track list.
  std::optional<int32_t> FindNextByKey(int32_t from, const KeyTest& test);
  std::optional<int32_t> FindNextByCard(int32_t from, const CardTest& test);
  std::optional<int32_t> FindNextByTracks(int32_t from, const TrackTest& test);

 private:
  friend class ScanItem;
  template <class Test>
  friend class RecordMatchWalk;
  bool InBlock(int64_t position) const {
    return position >= block_first_ && position < block_first_ + static_cast<int64_t>(block_count_);
  }
  // The index entry at a position: in the mapped index, or from the block in memory or a
  // new block read forward (starting at the position) or backward (ending at it).
  const uint8_t* Entry(int64_t position, bool forward) {
    if (index_records_ != nullptr) {
      if (position >= index_count_) ThrowPastEnd();
      return index_records_ + static_cast<std::size_t>(position) * IndexEntry::kSize;
    }
    if (!InBlock(position)) LoadBlock(position, forward);
    return index_block_.data() + static_cast<std::size_t>(position - block_first_) * IndexEntry::kSize;
  }
  // The entry at a position when it is at hand without reading, else nullptr.
  const uint8_t* EntryAtHand(int64_t position) const {
    if (index_records_ != nullptr) {
      return position >= 0 && position < index_count_
                 ? index_records_ + static_cast<std::size_t>(position) * IndexEntry::kSize
                 : nullptr;
    }
    return InBlock(position) ? index_block_.data() + static_cast<std::size_t>(position - block_first_) * IndexEntry::kSize
                             : nullptr;
  }
  void LoadBlock(int64_t position, bool forward);
  [[noreturn]] static void ThrowPastEnd();
  // Positions 0..last_index sorted by the record numbers their entries name (ForEachInRecordOrder).
  struct Placed {
    int32_t position;
    int32_t record;
  };
  std::vector<Placed> PositionsInRecordOrder();
  // Fetches ahead the records that `prefetch` names: of a card its first `card_bytes`
  // (inline: the walks call it for every card).
  void PrefetchRecord(int32_t record, ScanFiles prefetch, std::size_t card_bytes = CardRecord::kSize) {
    if (prefetch.cards && cards_) cards_->PrefetchFirst(record, card_bytes);
    if (prefetch.tracks && tracks_ && prefetch.track_times) {
      // The row count and the times of the first rows.
      tracks_->Prefetch(record, 0);
      tracks_->Prefetch(record, TrackListRecord::kTimeOffset);
      tracks_->Prefetch(record, TrackListRecord::kTimeOffset + 64);
    } else if (prefetch.tracks && tracks_) {
      // The row count and the first rows of titles and performers.
      for (std::size_t offset = 0; offset < 192; offset += 64) {
        tracks_->Prefetch(record, offset);
        tracks_->Prefetch(record, TrackListRecord::kPerformerOffset + offset);
      }
    }
  }
  void PrefetchUsedRows(int64_t record, int64_t count);
  MappedRecordFile* RecordsToTest(ScanFiles file) const;
  template <class Test>
  std::optional<int32_t> FindRecordMatch(int32_t from, bool forward, ScanFiles file, const Test& test,
                                         std::size_t tested);
  // The first position from `from` on (forward), or the last from `from` down, whose record passed.
  std::optional<int32_t> FirstPassed(int64_t from, const RecordBits& passed);
  std::optional<int32_t> LastPassed(int64_t from, const RecordBits& passed);
  bool Prefetching(ScanFiles prefetch) const { return (prefetch.cards && cards_) || (prefetch.tracks && tracks_); }
  void PrefetchAt(int64_t position, ScanFiles prefetch, std::size_t card_bytes = CardRecord::kSize);
  ScanItem ItemAt(int64_t position, const uint8_t* entry) {
    const uint8_t* n = entry + IndexEntry::kRecordNumberOffset;
    const auto record = static_cast<int32_t>(static_cast<uint32_t>(n[0]) | static_cast<uint32_t>(n[1]) << 8 |
                                             static_cast<uint32_t>(n[2]) << 16 | static_cast<uint32_t>(n[3]) << 24);
    return ScanItem(this, static_cast<int32_t>(position), record, entry);
  }
  // After each visited item: a page of a mapped file cut off under the walk has been
  // replaced by zeros, so the walk must not go on with them (one load when all is well).
  void CheckDamage() {
    if (MappedRecordFile::damage_events() != damage_seen_) CheckDamageOfFiles();
  }
  void CheckDamageOfFiles();
  // At the end of a walk that visited every position: the files still hold every record
  // the walk looked at. Bytes cut off inside the last page of a file read as zeros without
  // a fault, so only the size can tell. A walk that stops at a hit skips the check (one
  // system call per hit would be most of the time of marking every hit): zeros never hold
  // a term, so the hit was read from the file.
  void CheckIntact() const;
 public:
  // Whether a mapped file of the scan changed since it was opened (MappedRecordFile::Changed):
  // what a walk held from call to call knows of it may be out of date.
  bool FilesChanged() const;

 private:
  // How many positions ahead of the walk its records are prefetched (measured at 200,000 cards).
  static constexpr int64_t kPrefetchAhead = 12;
  // Positions FindNextRecordMatch walks in title order before it tests the whole file:
  // about a tenth of a millisecond of random reads.
  static constexpr int64_t kTitleOrderStretch = 1024;
  // How many records ahead of TestEveryRecord the first bytes of a card are prefetched.
  static constexpr int64_t kRecordPrefetchAhead = 16;

  int32_t last_index_;
  ScanFiles files_;
  std::unique_ptr<MappedRecordFile> index_map_;
  const uint8_t* index_records_ = nullptr;  // the mapped index, else nullptr
  int64_t index_count_ = 0;                 // entries in the mapped index
  std::unique_ptr<RecordFile> index_;       // the index read in blocks, when it is not mapped
  std::unique_ptr<MappedRecordFile> cards_;
  std::unique_ptr<MappedRecordFile> tracks_;
  std::vector<uint8_t> index_block_;
  int64_t block_first_ = 0;
  std::size_t block_count_ = 0;
  unsigned damage_seen_ = MappedRecordFile::damage_events();
  Progress* progress_ = nullptr;
};

template <class Test>
std::optional<int32_t> CardScan::FindNext(int32_t from, const Test& test, ScanFiles prefetch) {
  const bool prefetching = Prefetching(prefetch);
  for (int64_t p = from < 0 ? 0 : from; p <= last_index_; ++p) {
    ReportProgress(progress_, p, int64_t{last_index_} + 1);
    const uint8_t* entry = Entry(p, true);
    // The index order is not the record order: fetching the records a few positions ahead
    // keeps the walk from waiting for memory at every card.
    if (prefetching) PrefetchAt(p + kPrefetchAhead, prefetch);
    const bool hit = test(ItemAt(p, entry));
    CheckDamage();
    if (hit) return static_cast<int32_t>(p);
  }
  CheckIntact();
  return std::nullopt;
}

template <class Test>
std::optional<int32_t> CardScan::FindPrev(int32_t from, const Test& test, ScanFiles prefetch) {
  const bool prefetching = Prefetching(prefetch);
  for (int64_t p = from < last_index_ ? from : last_index_; p >= 0; --p) {
    ReportProgress(progress_, int64_t{last_index_} - p, int64_t{last_index_} + 1);
    const uint8_t* entry = Entry(p, false);
    if (prefetching) PrefetchAt(p - kPrefetchAhead, prefetch);
    const bool hit = test(ItemAt(p, entry));
    CheckDamage();
    if (hit) return static_cast<int32_t>(p);
  }
  CheckIntact();
  return std::nullopt;
}

template <class Visit>
void CardScan::ForEachInRecordOrder(const Visit& visit) {
  if (!cards_ && !tracks_) {
    ForEach(0, visit, ScanFiles{});
    return;
  }
  const std::vector<Placed> order = PositionsInRecordOrder();
  for (std::size_t k = 0; k < order.size(); ++k) {
    ReportProgress(progress_, static_cast<int64_t>(k), static_cast<int64_t>(order.size()));
    if (k + kPrefetchAhead < order.size()) PrefetchRecord(order[k + kPrefetchAhead].record, files_);
    // The record number is known from the order: the index entry, in no order here, is
    // read only when the visitor asks for the key.
    visit(ScanItem(this, order[k].position, order[k].record, EntryAtHand(order[k].position)));
    CheckDamage();
  }
  CheckIntact();
}

template <class Test>
std::optional<int32_t> CardScan::FindRecordMatch(int32_t from, bool forward, ScanFiles file, const Test& test,
                                                 std::size_t tested) {
  MappedRecordFile* records = RecordsToTest(file);
  const auto item_test = [&](const ScanItem& item) {
    return test(file.tracks ? item.tracks().bytes().data() : item.card().bytes().data());
  };
  const int64_t start = forward ? std::max<int64_t>(from, 0) : std::min<int64_t>(from, last_index_);
  const int64_t positions = forward ? static_cast<int64_t>(last_index_) + 1 - start : start + 1;
  if (!records->mapped() || positions <= kTitleOrderStretch) {
    return forward ? FindNext(from, item_test, file) : FindPrev(from, item_test, file);
  }
  // The first stretch in title order.
  const int64_t step = forward ? 1 : -1;
  const int64_t stretch_end = start + step * kTitleOrderStretch;
  for (int64_t p = start; p != stretch_end; p += step) {
    const uint8_t* entry = Entry(p, forward);
    PrefetchAt(p + step * kPrefetchAhead, file, tested);
    const bool hit = item_test(ItemAt(p, entry));
    CheckDamage();
    if (hit) return static_cast<int32_t>(p);
  }
  const RecordBits passed = TestEveryRecord(file, test, tested);
  return forward ? FirstPassed(stretch_end, passed) : LastPassed(stretch_end, passed);
}

template <class Test>
RecordBits CardScan::TestEveryRecord(ScanFiles file, const Test& test, std::size_t tested) {
  MappedRecordFile* records = RecordsToTest(file);
  const int64_t count = records->record_count();
  RecordBits passed(count);
  const std::size_t size = file.tracks ? TrackListRecord::kSize : CardRecord::kSize;
  const uint8_t* base = records->mapped_records();
  // A test that searches a run of cards at once, TestRun(cards, first, count, passed), gets
  // the mapped file a run at a time.
  if constexpr (requires { test.TestRun(base, int64_t{0}, int64_t{0}, passed); }) {
    if (base != nullptr && !file.tracks) {
      constexpr int64_t kRun = 256;
      for (int64_t first = 0; first < count; first += kRun) {
        ReportProgress(progress_, first, count);
        test.TestRun(base + static_cast<std::size_t>(first) * size, first, std::min(kRun, count - first), passed);
        CheckDamage();
      }
      return passed;
    }
  }
  for (int64_t r = 0; r < count; ++r) {
    ReportProgress(progress_, r, count);
    if (base == nullptr) {
      if (test(records->Record(r))) passed.Set(r);
      CheckDamage();
      continue;
    }
    if (file.tracks) {
      PrefetchUsedRows(r, count);
    } else if (tested < CardRecord::kSize) {
      // Only the first bytes of each card are read, a cache line or two of its seven: they
      // are fetched a few cards ahead so that the pass does not wait for each one.
      cards_->PrefetchFirst(r + kRecordPrefetchAhead, tested);
    }
    if (test(base + static_cast<std::size_t>(r) * size)) passed.Set(r);
    // Zeros read from a page cut off under the pass never reach a result: the check comes
    // at least once per 64 records and again before the bits are used.
    if (r % 64 == 63) CheckDamage();
  }
  CheckDamage();
  return passed;
}

// One-call forms: each opens the files, scans from `from` and closes them again.
std::optional<int32_t> FindNextByKey(const CardDatabase& db, int32_t last_index, int32_t from, const KeyTest& test);
std::optional<int32_t> FindNextByCard(const CardDatabase& db, int32_t last_index, int32_t from, const CardTest& test);
std::optional<int32_t> FindNextByTracks(const CardDatabase& db, int32_t last_index, int32_t from,
                                        const TrackTest& test);
// Visits positions 0..last_index in index order with the files asked for.
void ForEachCard(const CardDatabase& db, int32_t last_index, ScanFiles files, const ItemVisitor& visit);
// Visits positions 0..last_index in record order (CardScan::ForEachInRecordOrder).
void ForEachCardInRecordOrder(const CardDatabase& db, int32_t last_index, ScanFiles files, const ItemVisitor& visit);

// The texts of the field search: the index key (the title search, which reads only the
// .IDX file) and seven card fields.
enum class SearchedText { kKey, kHerausgeber, kJahr, kArt, kPreis, kKlassifizierung, kBewertung, kBemerkung };

// The card field of a searched text other than the key.
CardField CardFieldOf(SearchedText which);
// The tested text of an item: its key, or the field of its card.
std::string_view SearchedTextOf(const ScanItem& item, SearchedText which);
// The whole-card test: the term in Titel, Herausgeber, Klassifizierung, Bewertung, Jahr,
// Art, Preis, Gesamtdauer or Bemerkung, tested in this order up to the first match.
bool CardContainsTerm(const CardView& card, const TermMatcher& term);
// The track-list test: the term in the title, else the performer, of rows 1..row count.
bool TracksContainTerm(const TrackListView& tracks, const TermMatcher& term);

// The three searches, each from position `from` (0 for a new search, the hit + 1 after Ja).
std::optional<int32_t> FindNextFieldMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                          SearchedText which, const SearchTerms& terms);
std::optional<int32_t> FindNextWholeCardMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                              std::string_view term);
std::optional<int32_t> FindNextTrackListMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                              std::string_view term);

}  // namespace musik
