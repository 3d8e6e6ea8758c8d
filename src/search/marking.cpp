#include "search/marking.h"

#include <algorithm>
#include <array>
#include <vector>

#include "scan/mapped_file.h"
#include "scan/slot_search.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {
namespace {

// Cards per write of the flag rewrite at most: 1024 × 388 bytes, about 390 KiB.
constexpr std::size_t kCardBlock = 1024;
// Unnamed records between two named ones that end a write: a shorter gap (at most 12 KiB)
// is read and written back with the run instead of costing two calls more.
constexpr std::size_t kRunGap = 32;
// A block of cards with more hits than one in kDenseHits is written nearly whole.
constexpr std::size_t kDenseHits = 8;

int16_t NewFlag(MarkChange change, int16_t old) {
  switch (change) {
    case MarkChange::kClear: return kNotMarked;
    case MarkChange::kSet: return kMarked;
    case MarkChange::kInvert: return old == 0 ? kMarked : kNotMarked;
  }
  return old;
}

// How often the index names each record of the .MUS file that a change touches: 0 never,
// 1 an odd number of times, 2 an even one. Inverting is its own undo on the flags 0 and 1,
// so the parity decides the result; setting and clearing need only "at least once".
class NamedRecords {
 public:
  explicit NamedRecords(int64_t records) : named_(static_cast<std::size_t>(records), 0) {}
  // A record number outside the file is "Lesen nach Dateiende (EOF)", before anything is written.
  void Add(int32_t record) {
    if (record < 0 || static_cast<std::size_t>(record) >= named_.size()) throw IoError(kReadPastEof);
    uint8_t& n = named_[static_cast<std::size_t>(record)];
    n = n == 1 ? 2 : 1;
  }
  uint8_t operator[](std::size_t record) const { return named_[record]; }
  std::size_t size() const { return named_.size(); }

 private:
  std::vector<uint8_t> named_;
};

// Rewrites the flags of the records in first..end-1 that `named(record)` gives as named
// (NamedRecords' 0, 1 or 2), in record order, a run of records at a time: a run reaches from
// a named record to the last named one before a gap of kRunGap unnamed records, and is at
// most kCardBlock records long. `run(from, count)` gives the bytes of the run's records as
// the file holds them (throwing when they are not all there); their flags are changed and
// they are written back in one write, unnamed records within the run with the bytes they
// had. The file ends with the bytes that rewriting each named card on its own, once per
// time the index names it, gives; a write that fails part way leaves the runs before it
// written.
template <class Named, class Run>
void RewriteFlags(RecordFile& mus, std::size_t first, std::size_t end, const Named& named, const Run& run,
                  MarkChange change, Progress* progress) {
  for (std::size_t from = first; from < end; ++from) {
    if (named(from) == 0) continue;
    // Before each run: a stop leaves the runs before it written.
    if (progress != nullptr && !progress->Step(static_cast<int64_t>(from), static_cast<int64_t>(end))) {
      throw Cancelled();
    }
    std::size_t to = from + 1;  // one past the last named record of the run
    for (std::size_t next = to; next < end && next - from < kCardBlock && next - to < kRunGap; ++next) {
      if (named(next) != 0) to = next + 1;
    }
    const std::size_t count = to - from;
    const std::span<uint8_t> block = run(from, count);
    for (std::size_t k = 0; k < count; ++k) {
      const uint8_t n = named(from + k);
      if (n == 0) continue;
      uint8_t* card = block.data() + k * CardRecord::kSize;
      int16_t flag = NewFlag(change, GetInt16(card));
      if (n == 2) flag = NewFlag(change, flag);
      PutInt16(card, flag);
    }
    mus.WriteBlock(static_cast<int64_t>(from), count, block);
    from = to - 1;
  }
}

// The records from..from+count-1 read into `buffer`.
std::span<uint8_t> ReadRecords(const RecordFile& mus, BlockBuffer& buffer, std::size_t from, std::size_t count) {
  const std::span<uint8_t> block = buffer.For(static_cast<int64_t>(from * CardRecord::kSize), count * CardRecord::kSize);
  if (mus.ReadBlock(static_cast<int64_t>(from), count, block) < count) throw IoError(kReadPastEof);
  return block;
}

void RewriteFlags(RecordFile& mus, const NamedRecords& named, MarkChange change, Progress* progress) {
  BlockBuffer buffer;
  RewriteFlags(
      mus, 0, named.size(), [&](std::size_t record) { return named[record]; },
      [&](std::size_t from, std::size_t count) { return ReadRecords(mus, buffer, from, count); }, change, progress);
}

// Marks every card the index names whose bytes pass `test`, in blocks of kCardBlock records
// front to back, each block's hits written at once (RewriteFlags' runs). A block is tested
// through the mapping of the file (`cards`, unless it is not mapped), which touches only the
// bytes the test reads, and the runs of its hits are read for their write; after a block
// whose hits cover much of it, the next one is read whole first and tested in memory, so
// that where most cards are hit each card is read once. Returns the bit of each record.
template <class Test>
RecordBits MarkPassingCards(RecordFile& mus, const MappedRecordFile& cards, const NamedRecords& named,
                            const Test& test, Progress* progress) {
  const std::size_t records = std::min<std::size_t>(named.size(), static_cast<std::size_t>(cards.record_count()));
  RecordBits passed(static_cast<int64_t>(named.size()));
  // A record named but past the end of the mapping is not there, as a read of it would find.
  for (std::size_t r = records; r < named.size(); ++r) {
    if (named[r] != 0) throw IoError(kReadPastEof);
  }
  BlockBuffer buffer;
  bool read_first = !cards.mapped();
  for (std::size_t first = 0; first < records; first += kCardBlock) {
    // Before each block: a stop leaves the blocks before it written.
    if (progress != nullptr && !progress->Step(static_cast<int64_t>(first), static_cast<int64_t>(records))) {
      throw Cancelled();
    }
    const std::size_t count = std::min(kCardBlock, records - first);
    const std::span<uint8_t> read = read_first ? ReadRecords(mus, buffer, first, count) : std::span<uint8_t>();
    const uint8_t* tested = read_first ? read.data() : cards.mapped_records() + first * CardRecord::kSize;
    std::size_t hits = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (named[first + k] != 0 && test(tested + k * CardRecord::kSize)) {
        passed.Set(static_cast<int64_t>(first + k));
        ++hits;
      }
    }
    // Zeros from a page cut off under the tests never reach a flag.
    if (!read_first && cards.damaged()) throw IoError(kReadPastEof);
    RewriteFlags(
        mus, first, first + count,
        [&](std::size_t record) -> uint8_t { return passed.Passed(static_cast<int64_t>(record)) ? 1 : 0; },
        [&](std::size_t from, std::size_t n) {
          return read_first ? read.subspan((from - first) * CardRecord::kSize, n * CardRecord::kSize)
                            : ReadRecords(mus, buffer, from, n);
        },
        MarkChange::kSet, nullptr);
    read_first = !cards.mapped() || hits * kDenseHits > count;
  }
  return passed;
}

}  // namespace

CardRecord SetCardMark(const CardDatabase& db, int32_t position, int16_t flag) {
  if (position < 0 || position > ReadCheckedLastIndex(db)) throw IoError(kReadPastEof);
  const IndexEntry entry = ReadIndexEntry(db, position);
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  std::array<uint8_t, CardRecord::kSize> bytes;
  mus.Read(entry.record_number, bytes);
  PutInt16(bytes.data(), flag);
  mus.Write(entry.record_number, bytes);
  mus.Close();
  return DecodeCard(bytes);
}

int16_t StoredMark(const CardDatabase& db, int32_t position) {
  return ReadCard(db, ReadIndexEntry(db, position).record_number).marked;
}

namespace {

// Positions paging walks in title order before it tests every flag of the file: half the
// cards, and at least kTitleOrderMinimum. Both read one cache line per card, the walk out
// of order and somewhat dearer per card than the pass over every flag front to back
// (measured at 200,000 cards: 6 and 5 ns); so a marked card within the stretch costs the
// walk to it alone, however large the file, and no walk costs much more than one and a
// half passes.
constexpr int64_t kTitleOrderMinimum = 1024;
// How many positions ahead of the walk the flags are fetched.
constexpr int64_t kFlagsAhead = 16;

// The first position of `count` from `start` on, stepping by kStep (1 or -1), whose card
// has the flag 1, or nullopt; only the index entries and the two bytes of each flag are
// read, through the mappings. A position past the end of the index, or a record number
// outside the card file, is "Lesen nach Dateiende (EOF)" where the walk gets to it.
template <int kStep>
std::optional<int32_t> WalkFlags(const MappedRecordFile& index, MappedRecordFile& cards, int64_t start, int64_t count) {
  const uint8_t* entries = index.mapped_records();
  const uint8_t* base = cards.mapped_records();
  const int64_t records = cards.record_count();
  // The positions that the index holds; the walk fails at the first one past its end.
  const int64_t within = kStep > 0 ? std::min(count, std::max<int64_t>(index.record_count() - start, 0))
                                   : (start < index.record_count() ? count : 0);
  const auto record_at = [&](int64_t p) {
    return GetInt32(entries + static_cast<std::size_t>(p) * IndexEntry::kSize + IndexEntry::kRecordNumberOffset);
  };
  const auto card_of = [&](int32_t record) { return base + static_cast<std::size_t>(record) * CardRecord::kSize; };
  unsigned damage_seen = MappedRecordFile::damage_events();
  // Zeros from a page cut off under the walk never reach a hit.
  const auto check_damage = [&] {
    if (MappedRecordFile::damage_events() == damage_seen) return;
    if (index.damaged() || cards.damaged()) throw IoError(kReadPastEof);
    damage_seen = MappedRecordFile::damage_events();
  };
  for (int64_t k = 0; k < within; ++k) {
    const int64_t p = start + kStep * k;
    if (k + kFlagsAhead < within) {
      const int32_t ahead = record_at(p + kStep * kFlagsAhead);
      if (ahead >= 0 && ahead < records) __builtin_prefetch(card_of(ahead));
    }
    const int32_t record = record_at(p);
    if (record < 0 || record >= records) {
      cards.Record(record);  // throws as a read of it would
      throw IoError(kReadPastEof);
    }
    if (GetInt16(card_of(record)) == kMarked) {
      check_damage();
      return static_cast<int32_t>(p);
    }
    if (k % 64 == 63) check_damage();
  }
  check_damage();
  if (within < count) throw IoError(kReadPastEof);
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> FindMarkedCard(const CardDatabase& db, int32_t last_index, int32_t current, bool forward) {
  CheckLastIndex(db, last_index);
  // No position after the last one (current + 1 would not fit a LongInt at its highest).
  if (forward ? current >= last_index : current <= 0) return std::nullopt;
  const int64_t step = forward ? 1 : -1;
  const int64_t start = forward ? std::max<int64_t>(int64_t{current} + 1, 0) : std::min<int64_t>(int64_t{current} - 1, last_index);
  const int64_t positions = forward ? int64_t{last_index} + 1 - start : start + 1;
  int64_t rest = start;  // where the pass over every flag takes over
  {
    const MappedRecordFile index(db.idx, IndexEntry::kSize);
    MappedRecordFile cards(db.mus, CardRecord::kSize);
    if (index.mapped() && cards.mapped()) {
      const int64_t stretch = std::min(positions, std::max(kTitleOrderMinimum, cards.record_count() / 2));
      const std::optional<int32_t> hit =
          forward ? WalkFlags<1>(index, cards, start, stretch) : WalkFlags<-1>(index, cards, start, stretch);
      if (hit) return hit;
      if (stretch == positions) {
        // Every position visited: the files still hold every record the walk looked at.
        index.CheckIntact();
        cards.CheckIntact();
        return std::nullopt;
      }
      rest = start + step * stretch;
    }
  }
  CardScan scan(db, last_index, {.cards = true});
  // Only the flag of each card is read.
  const auto marked = [](const uint8_t* card) { return GetInt16(card) == kMarked; };
  const auto from = static_cast<int32_t>(rest);
  return forward ? scan.FindNextRecordMatch(from, {.cards = true}, marked, kFlagBytes)
                 : scan.FindPrevRecordMatch(from, {.cards = true}, marked, kFlagBytes);
}

namespace {

// Marks the card of every position whose item `hit` accepts: the hits are noted in index
// order, then the flags written in record order (RewriteFlags). A crash or a failed write may
// leave some of the hits marked and the others not. Returns the number of positions hit.
template <class Hit>
int32_t MarkHits(CardScan& scan, RecordFile& mus, Progress* progress, const Hit& hit) {
  NamedRecords hits(mus.RecordCount());
  int32_t count = 0;
  scan.ForEach(
      0,
      [&](const ScanItem& item) {
        if (!hit(item)) return;
        hits.Add(item.record_number());
        ++count;
      },
      ScanFiles{});
  RewriteFlags(mus, hits, MarkChange::kSet, progress);
  return count;
}

// Marks the cards that pass `test`: the index first, for the records it names (a damaged
// entry fails before anything is written); then every card read once, front to back, and
// written back with its flag where it passed. Returns the number of positions that passed.
template <class Test>
int32_t MarkCardsPassing(const CardDatabase& db, CardScan& scan, RecordFile& mus, Progress* progress,
                         const Test& test) {
  NamedRecords named(mus.RecordCount());
  std::vector<int32_t> records;  // of each position, for the count of positions hit
  records.reserve(static_cast<std::size_t>(std::max(scan.last_index() + 1, 0)));
  scan.ForEach(0, [&](const ScanItem& item) {
    named.Add(item.record_number());
    records.push_back(item.record_number());
  });
  const MappedRecordFile cards(db.mus, CardRecord::kSize);
  const RecordBits passed = MarkPassingCards(mus, cards, named, test, progress);
  int32_t marked = 0;
  for (const int32_t record : records) marked += passed.Passed(record) ? 1 : 0;
  return marked;
}

}  // namespace

int32_t MarkByField(const CardDatabase& db, int32_t last_index, SearchedText which, const SearchTerms& terms,
                    Progress* progress) {
  CheckLastIndex(db, last_index);
  const TwoTermMatcher matcher(terms);
  // Only the index is walked; the cards are read in blocks.
  CardScan scan(db, last_index, {});
  scan.ReportTo(progress);
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  int32_t marked = 0;
  if (which == SearchedText::kKey) {
    // The key is in the index: no card is read.
    marked = MarkHits(scan, mus, progress, [&](const ScanItem& item) { return matcher.Matches(item.key()); });
  } else {
    const FieldLayout field = CardFieldLayout(CardFieldOf(which));
    marked = MarkCardsPassing(db, scan, mus, progress, [&](const uint8_t* card) {
      return matcher.Matches(GetTextView(card + field.offset, field.capacity));
    });
  }
  mus.Close();
  return marked;
}

int32_t MarkByCard(const CardDatabase& db, int32_t last_index, const std::function<bool(const uint8_t*)>& test,
                   Progress* progress) {
  CheckLastIndex(db, last_index);
  CardScan scan(db, last_index, {});
  scan.ReportTo(progress);
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  const int32_t marked = MarkCardsPassing(db, scan, mus, progress, test);
  mus.Close();
  return marked;
}

void ChangeRecordFlags(const CardDatabase& db, std::span<const int32_t> records, MarkChange change, Progress* progress) {
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  NamedRecords named(mus.RecordCount());
  for (const int32_t record : records) named.Add(record);
  RewriteFlags(mus, named, change, progress);
  mus.Close();
}

int32_t MarkByTrackList(const CardDatabase& db, int32_t last_index, std::string_view term, Progress* progress) {
  CheckLastIndex(db, last_index);
  const TermMatcher matcher(term);
  CardScan scan(db, last_index, {.cards = true, .tracks = true});
  scan.ReportTo(progress);
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  // The track lists front to back, then the index walked for the cards it names.
  const RecordBits passed = scan.TestEveryRecord({.tracks = true}, [&](const uint8_t* tracks) {
    return slot_search::RowsContain(tracks, ClampRowCount(GetInt16(tracks)), matcher.folded());
  });
  const int32_t marked = MarkHits(scan, mus, progress, [&](const ScanItem& item) { return passed.Passed(item.record_number()); });
  mus.Close();
  return marked;
}

void SetAllMarks(const CardDatabase& db, int32_t last_index, MarkChange change, Progress* progress) {
  CheckLastIndex(db, last_index);
  CardScan scan(db, last_index, {});
  scan.ReportTo(progress);
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  NamedRecords named(mus.RecordCount());
  scan.ForEach(0, [&](const ScanItem& item) { named.Add(item.record_number()); });
  RewriteFlags(mus, named, change, progress);
  mus.Close();
}

}  // namespace musik
