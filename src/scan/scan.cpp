#include "scan/scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "scan/mapped_file.h"
#include "scan/slot_search.h"
#include "scan/whole_card_search.h"
#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {
namespace {

// Index entries per block read: 4096 × 55 bytes = 220 KiB, large enough for sequential
// speed and small enough to stay in the cache while its entries are used.
constexpr std::size_t kIndexBlockEntries = 4096;

inline std::string_view CardText(const uint8_t* card, CardField field) {
  const FieldLayout l = CardFieldLayout(field);
  return GetTextView(card + l.offset, l.capacity);
}

inline int32_t RecordNumberOf(const uint8_t* entry) { return GetInt32(entry + IndexEntry::kRecordNumberOffset); }

// Index entries searched per pass of FindNextKeyMatch: 1 MiB of the mapped index.
constexpr int64_t kKeyRunEntries = (int64_t{1} << 20) / static_cast<int64_t>(IndexEntry::kSize);

}  // namespace

CardField CardFieldOf(SearchedText which) {
  switch (which) {
    case SearchedText::kHerausgeber: return CardField::Herausgeber;
    case SearchedText::kJahr: return CardField::Jahr;
    case SearchedText::kArt: return CardField::Art;
    case SearchedText::kPreis: return CardField::Preis;
    case SearchedText::kKlassifizierung: return CardField::Klassifizierung;
    case SearchedText::kBewertung: return CardField::Bewertung;
    case SearchedText::kBemerkung: return CardField::Bemerkung;
    case SearchedText::kKey: break;
  }
  return CardField::Titel;
}

std::string_view CardView::operator[](CardField field) const { return CardText(p_, field); }

std::string_view TrackListView::title(int r) const {
  if (r < 1 || r > TrackListRecord::kMaxRows) return {};
  return GetTextView(p_ + TrackTitleOffset(r), TrackListRecord::kTitleCapacity);
}

std::string_view TrackListView::performer(int r) const {
  if (r < 1 || r > TrackListRecord::kMaxRows) return {};
  return GetTextView(p_ + TrackPerformerOffset(r), TrackListRecord::kPerformerCapacity);
}

std::string_view TrackListView::time(int r) const {
  if (r < 1 || r > TrackListRecord::kMaxRows) return {};
  return GetTextView(p_ + TrackTimeOffset(r), TrackListRecord::kTimeCapacity);
}

CardView ScanItem::card() const {
  if (!scan_->cards_) throw std::logic_error("scan without the card file");
  return CardView(scan_->cards_->Record(record_number_));
}

TrackListView ScanItem::tracks() const {
  if (!scan_->tracks_) throw std::logic_error("scan without the track-list file");
  return TrackListView(scan_->tracks_->Record(record_number_));
}

CardScan::CardScan(const CardDatabase& db, int32_t last_index, ScanFiles files)
    : last_index_(last_index), files_(files) {
  index_map_ = std::make_unique<MappedRecordFile>(db.idx, IndexEntry::kSize);
  if (index_map_->mapped()) {
    index_records_ = index_map_->mapped_records();
    index_count_ = index_map_->record_count();
  } else {
    index_map_.reset();
    index_ = std::make_unique<RecordFile>(db.idx, IndexEntry::kSize, RecordFile::Mode::Read);
    index_block_.resize(kIndexBlockEntries * IndexEntry::kSize);
  }
  if (files.cards) cards_ = std::make_unique<MappedRecordFile>(db.mus, CardRecord::kSize);
  if (files.tracks) tracks_ = std::make_unique<MappedRecordFile>(db.dat, TrackListRecord::kSize);
}

void CardScan::ThrowPastEnd() { throw IoError(kReadPastEof); }

CardScan::~CardScan() = default;

void CardScan::LoadBlock(int64_t position, bool forward) {
  const int64_t first =
      forward ? position : std::max<int64_t>(0, position - static_cast<int64_t>(kIndexBlockEntries) + 1);
  block_count_ = 0;
  block_first_ = first;
  block_count_ = index_->ReadBlock(first, kIndexBlockEntries, index_block_);
  if (!InBlock(position)) throw IoError(kReadPastEof);
}

void CardScan::CheckDamageOfFiles() {
  for (const auto* file : {index_map_.get(), cards_.get(), tracks_.get()}) {
    if (file != nullptr && file->damaged()) throw IoError(kReadPastEof);
  }
  damage_seen_ = MappedRecordFile::damage_events();  // another scan's file, not ours
}

bool CardScan::FilesChanged() const {
  for (const auto* file : {index_map_.get(), cards_.get(), tracks_.get()}) {
    if (file != nullptr && file->Changed()) return true;
  }
  return false;
}

void CardScan::CheckIntact() const {
  for (const auto* file : {index_map_.get(), cards_.get(), tracks_.get()}) {
    if (file != nullptr) file->CheckIntact();
  }
}

void CardScan::PrefetchAt(int64_t position, ScanFiles prefetch, std::size_t card_bytes) {
  const uint8_t* entry = EntryAtHand(position);
  if (entry != nullptr) PrefetchRecord(RecordNumberOf(entry), prefetch, card_bytes);
}

std::vector<CardScan::Placed> CardScan::PositionsInRecordOrder() {
  const int64_t n = static_cast<int64_t>(last_index_) + 1;
  if (n <= 0) return {};
  if (index_records_ == nullptr) {
    // The unmapped index is read whole, so that every entry is at hand in any order; a
    // LastIndex past its end asks for no room beyond the file.
    if (index_->RecordCount() < n) ThrowPastEnd();
    index_block_.resize(static_cast<std::size_t>(n) * IndexEntry::kSize);
    block_first_ = 0;
    block_count_ = index_->ReadBlock(0, static_cast<std::size_t>(n), index_block_);
  }
  if (EntryAtHand(n - 1) == nullptr) ThrowPastEnd();
  int64_t records = INT64_MAX;  // that every file of the scan holds
  if (cards_) records = std::min(records, cards_->record_count());
  if (tracks_) records = std::min(records, tracks_->record_count());
  // An index names each record once, unless it is damaged: then the position of each record
  // is all there is to note, and the records are taken in their order in one pass.
  {
    std::vector<int32_t> position_of(static_cast<std::size_t>(records), -1);
    int64_t p = 0;
    for (; p < n; ++p) {
      const int32_t record = RecordNumberOf(EntryAtHand(p));
      if (record < 0 || record >= records) ThrowPastEnd();
      int32_t& slot = position_of[static_cast<std::size_t>(record)];
      if (slot >= 0) break;  // named twice
      slot = static_cast<int32_t>(p);
    }
    if (p == n) {
      std::vector<Placed> order;
      order.reserve(static_cast<std::size_t>(n));
      for (std::size_t r = 0; r < position_of.size(); ++r) {
        if (position_of[r] >= 0) order.push_back({position_of[r], static_cast<int32_t>(r)});
      }
      return order;
    }
  }
  // Counting sort by record number, which keeps the positions of a record in index order.
  std::vector<int32_t> starts(static_cast<std::size_t>(records) + 1, 0);
  for (int64_t p = 0; p < n; ++p) {
    const int32_t record = RecordNumberOf(EntryAtHand(p));
    if (record < 0 || record >= records) ThrowPastEnd();
    ++starts[static_cast<std::size_t>(record) + 1];
  }
  for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
  std::vector<Placed> order(static_cast<std::size_t>(n));
  for (int64_t p = 0; p < n; ++p) {
    const int32_t record = RecordNumberOf(EntryAtHand(p));
    order[static_cast<std::size_t>(starts[static_cast<std::size_t>(record)]++)] = {static_cast<int32_t>(p), record};
  }
  return order;
}

std::optional<int32_t> CardScan::FindNextKeyMatch(int32_t from, const TwoTermMatcher& matcher) {
  using Rule = TwoTermMatcher::Rule;
  if (index_records_ == nullptr) {
    return FindNext(from, [&](const ScanItem& item) { return matcher.Matches(item.key()); }, ScanFiles{});
  }
  const std::string_view term1 = matcher.term1().folded();
  const std::string_view term2 = matcher.term2().folded();
  const int64_t start = from < 0 ? 0 : from;
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(last_index_) + 1, index_count_);
  // The keys of a whole run of entries are searched at once: for Term1 alone, for both
  // terms ("UND", the terms taking turns) or for either ("ODER", in one pass). The first
  // key found is the first that the walk key by key would meet.
  const auto first_in_run = [&](const uint8_t* run, std::size_t count) {
    switch (matcher.rule()) {
      case Rule::kTerm1Only: return slot_search::FirstKeyContaining(run, count, term1);
      case Rule::kBoth: return slot_search::FirstKeyContainingBoth(run, count, term1, term2);
      case Rule::kEither: return slot_search::FirstKeyContainingEither(run, count, term1, term2);
    }
    return slot_search::kNone;
  };
  for (int64_t p = start; p < end;) {
    const int64_t count = std::min(end - p, kKeyRunEntries);
    const std::size_t at =
        first_in_run(index_records_ + static_cast<std::size_t>(p) * IndexEntry::kSize, static_cast<std::size_t>(count));
    CheckDamage();
    if (at != slot_search::kNone) return static_cast<int32_t>(p + static_cast<int64_t>(at));
    p += count;
  }
  // No hit: the walk went on to the first position past the end of the file, if there is one.
  if (start <= last_index_ && last_index_ >= index_count_) ThrowPastEnd();
  CheckIntact();
  return std::nullopt;
}

MappedRecordFile* CardScan::RecordsToTest(ScanFiles file) const {
  MappedRecordFile* records = file.tracks ? tracks_.get() : cards_.get();
  if (records == nullptr) throw std::logic_error("scan without the file to test");
  return records;
}

std::optional<int32_t> CardScan::FirstPassed(int64_t from, const RecordBits& passed) {
  // The rest of the index in order, as the walk would meet it.
  for (int64_t p = from; p <= last_index_; ++p) {
    const int32_t record = RecordNumberOf(Entry(p, true));
    CheckDamage();
    if (passed.Passed(record)) return static_cast<int32_t>(p);
  }
  CheckIntact();
  return std::nullopt;
}

std::optional<int32_t> CardScan::LastPassed(int64_t from, const RecordBits& passed) {
  for (int64_t p = from; p >= 0; --p) {
    const int32_t record = RecordNumberOf(Entry(p, false));
    CheckDamage();
    if (passed.Passed(record)) return static_cast<int32_t>(p);
  }
  CheckIntact();
  return std::nullopt;
}

void CardScan::PrefetchUsedRows(int64_t record, int64_t count) {
  // Two steps ahead: the row count first, then the rows it says are used.
  if (record + 2 * kPrefetchAhead < count) tracks_->Prefetch(record + 2 * kPrefetchAhead, 0);
  if (record + kPrefetchAhead >= count) return;
  const uint8_t* ahead = tracks_->mapped_records() + static_cast<std::size_t>(record + kPrefetchAhead) * TrackListRecord::kSize;
  const std::size_t used = TrackTitleOffset(ClampRowCount(GetInt16(ahead)) + 1);
  for (std::size_t offset = 0; offset < used; offset += 64) {
    tracks_->Prefetch(record + kPrefetchAhead, offset);
    tracks_->Prefetch(record + kPrefetchAhead, TrackListRecord::kPerformerOffset - TrackListRecord::kTitleOffset + offset);
  }
}

std::optional<int32_t> CardScan::FindNextByKey(int32_t from, const KeyTest& test) {
  return FindNext(from, [&](const ScanItem& item) { return test(item.key()); }, ScanFiles{});
}

std::optional<int32_t> CardScan::FindNextByCard(int32_t from, const CardTest& test) {
  return FindNext(from, [&](const ScanItem& item) { return test(item.card()); }, ScanFiles{.cards = true});
}

std::optional<int32_t> CardScan::FindNextByTracks(int32_t from, const TrackTest& test) {
  return FindNext(from, [&](const ScanItem& item) { return test(item.tracks()); }, ScanFiles{.tracks = true});
}

std::optional<int32_t> FindNextByKey(const CardDatabase& db, int32_t last_index, int32_t from, const KeyTest& test) {
  return CardScan(db, last_index, {}).FindNextByKey(from, test);
}

std::optional<int32_t> FindNextByCard(const CardDatabase& db, int32_t last_index, int32_t from, const CardTest& test) {
  return CardScan(db, last_index, {.cards = true}).FindNextByCard(from, test);
}

std::optional<int32_t> FindNextByTracks(const CardDatabase& db, int32_t last_index, int32_t from,
                                        const TrackTest& test) {
  return CardScan(db, last_index, {.tracks = true}).FindNextByTracks(from, test);
}

void ForEachCard(const CardDatabase& db, int32_t last_index, ScanFiles files, const ItemVisitor& visit) {
  CardScan(db, last_index, files).ForEach(0, visit);
}

void ForEachCardInRecordOrder(const CardDatabase& db, int32_t last_index, ScanFiles files, const ItemVisitor& visit) {
  CardScan(db, last_index, files).ForEachInRecordOrder(visit);
}

std::string_view SearchedTextOf(const ScanItem& item, SearchedText which) {
  if (which == SearchedText::kKey) return item.key();
  return item.card()[CardFieldOf(which)];
}

// Whether a card or a track list holds the term is one yes or no: the order in which the
// texts are tested changes nothing, so all nine fields (all used rows of a column) are
// searched in one pass.
bool CardContainsTerm(const CardView& card, const TermMatcher& term) {
  return slot_search::FieldsContain(card.bytes().data(), term.folded());
}

bool TracksContainTerm(const TrackListView& tracks, const TermMatcher& term) {
  return slot_search::RowsContain(tracks.bytes().data(), tracks.row_count(), term.folded());
}

// The three searches walk the scan directly, so that the tests inline into the loop.
std::optional<int32_t> FindNextFieldMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                          SearchedText which, const SearchTerms& terms) {
  const TwoTermMatcher matcher(terms);
  if (which == SearchedText::kKey) {
    return CardScan(db, last_index, {}).FindNextKeyMatch(from, matcher);
  }
  const FieldLayout field = CardFieldLayout(CardFieldOf(which));
  CardScan scan(db, last_index, {.cards = true});
  return scan.FindNextRecordMatch(from, {.cards = true}, [&](const uint8_t* card) {
    return matcher.Matches(GetTextView(card + field.offset, field.capacity));
  });
}

std::optional<int32_t> FindNextWholeCardMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                              std::string_view term) {
  const TermMatcher matcher(term);
  CardScan scan(db, last_index, {.cards = true});
  return scan.FindNextRecordMatch(from, {.cards = true}, [&](const uint8_t* card) {
    return slot_search::FieldsContain(card, matcher.folded());
  });
}

bool WholeCardSearch::Test::operator()(const uint8_t* card) const {
  return slot_search::FieldsContain(card, term->folded());
}

void WholeCardSearch::Test::TestRun(const uint8_t* cards, int64_t first, int64_t count, RecordBits& passed) const {
  slot_search::ForEachCardContaining(cards, static_cast<std::size_t>(count), term->folded(),
                                     [&](std::size_t k) { passed.Set(first + static_cast<int64_t>(k)); });
}

WholeCardSearch::WholeCardSearch(const CardDatabase& db, int32_t last_index, std::string_view term)
    : term_(term),
      scan_(db, last_index, {.cards = true}),
      walk_(scan_, {.cards = true}, Test{&term_}) {}

// Here, where the test is seen, so that it is inlined into the walk's loops.
std::optional<int32_t> WholeCardSearch::FindNextTested(int32_t from) { return walk_.FindNext(from); }

bool WholeCardSearch::FilesChanged() const { return scan_.FilesChanged(); }

std::optional<int32_t> FindNextTrackListMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                              std::string_view term) {
  const TermMatcher matcher(term);
  CardScan scan(db, last_index, {.tracks = true});
  return scan.FindNextRecordMatch(from, {.tracks = true}, [&](const uint8_t* tracks) {
    return slot_search::RowsContain(tracks, ClampRowCount(GetInt16(tracks)), matcher.folded());
  });
}

}  // namespace musik
