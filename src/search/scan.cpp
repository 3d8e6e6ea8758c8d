/*
 * Searches the card database by walking its index in blocks and looking up, for the searches that
 * need it, the card or track-list record that an index entry numbers. A CardScan owns the open
 * files; the ScanFiles given to its constructor decide which records a ScanItem may read, and
 * asking for the others throws. The free FindNext functions build a scan for one call and return
 * the index position of a hit, so a caller resumes at that position plus one.
 */
#include "search/scan.h"

#include <algorithm>
#include <stdexcept>

#include "search/mapped_file.h"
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

// Callers in this file take kKey from the index before they get here, so Titel is only the
// fallback. Listing kKey instead of a default lets the compiler warn about a new enumerator.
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

}  // namespace

std::string_view CardView::operator[](CardField field) const { return CardText(p_, field); }

std::string_view TrackListView::title(int r) const {
  // Rows count from 1 to kMaxRows; any other number yields an empty text instead of reading
  // outside the record.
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
  // cards_ is set only when the scan was constructed with files.cards, so a null here is a mistake
  // in the calling code, reported as logic_error and not as an I/O error.
  if (!scan_->cards_) throw std::logic_error("scan without the card file");
  return CardView(scan_->cards_->Record(record_number_));
}

TrackListView ScanItem::tracks() const {
  if (!scan_->tracks_) throw std::logic_error("scan without the track-list file");
  return TrackListView(scan_->tracks_->Record(record_number_));
}

CardScan::CardScan(const CardDatabase& db, int32_t last_index, ScanFiles files)
    : last_index_(last_index), files_(files) {
  index_ = std::make_unique<RecordFile>(db.idx, IndexEntry::kSize, RecordFile::Mode::Read);
  // The index is opened for every scan, but these two only on request; a null pointer later tells
  // the other methods that the file is not in use.
  if (files.cards) cards_ = std::make_unique<MappedRecordFile>(db.mus, CardRecord::kSize);
  if (files.tracks) tracks_ = std::make_unique<MappedRecordFile>(db.dat, TrackListRecord::kSize);
  index_block_.resize(kIndexBlockEntries * IndexEntry::kSize);
}

// Defined here, where RecordFile and MappedRecordFile are complete types, as deleting through
// unique_ptr requires.
CardScan::~CardScan() = default;

void CardScan::LoadBlock(int64_t position, bool forward) {
  // A forward walk puts position at the start of the block, a backward walk at its end. Going
  // backward from 10000 gives 10000 - 4096 + 1 = 5905, so the block covers 5905 to 10000; from 100
  // the start is held at 0.
  const int64_t first =
      forward ? position : std::max<int64_t>(0, position - static_cast<int64_t>(kIndexBlockEntries) + 1);
  // Emptied before the read, so that a ReadBlock that throws cannot leave the old count standing
  // beside the new first position.
  block_count_ = 0;
  block_first_ = first;
  block_count_ = index_->ReadBlock(first, kIndexBlockEntries, index_block_);
  if (!InBlock(position)) throw IoError(kReadPastEof);
}

void CardScan::CheckDamageOfFiles() {
  // Only damage to this scan's own files ends it. Otherwise the shared event count is remembered,
  // so that the same foreign event is not taken for a new one.
  if ((cards_ && cards_->damaged()) || (tracks_ && tracks_->damaged())) throw IoError(kReadPastEof);
  damage_seen_ = MappedRecordFile::damage_events();  // another scan's file, not ours
}

void CardScan::CheckIntact() const {
  if (cards_) cards_->CheckIntact();
  if (tracks_) tracks_->CheckIntact();
}

void CardScan::PrefetchAt(int64_t position, ScanFiles prefetch) {
  // The record number comes from the loaded index block, so a position outside it is skipped
  // without reading another block.
  if (!InBlock(position)) return;
  const int32_t record =
      RecordNumberOf(index_block_.data() + static_cast<std::size_t>(position - block_first_) * IndexEntry::kSize);
  if (prefetch.cards && cards_) {
    for (std::size_t offset = 0; offset < CardRecord::kSize; offset += 64) cards_->Prefetch(record, offset);
    // A record need not start on a 64-byte boundary, so its last byte can lie one cache line
    // beyond the last step of the loop.
    cards_->Prefetch(record, CardRecord::kSize - 1);
  }
  if (prefetch.tracks && tracks_) {
    // The row count and the first rows of titles and performers.
    for (std::size_t offset = 0; offset < 192; offset += 64) {
      tracks_->Prefetch(record, offset);
      tracks_->Prefetch(record, TrackListRecord::kPerformerOffset + offset);
    }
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
  // The temporary scan opens its files for this one call and closes them on return; the result is
  // a plain position that outlives it.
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

std::string_view SearchedTextOf(const ScanItem& item, SearchedText which) {
  if (which == SearchedText::kKey) return item.key();
  return item.card()[CardFieldOf(which)];
}

bool CardContainsTerm(const CardView& card, const TermMatcher& term) {
  // An empty term matches no card. Below, each field is tested by itself, so a term cannot match
  // across the border of two fields.
  if (term.empty()) return false;
  const uint8_t* p = card.bytes().data();
  for (const FieldLayout& l : kCardFieldLayouts) {
    if (term.In(GetTextView(p + l.offset, l.capacity))) return true;
  }
  return false;
}

bool TracksContainTerm(const TrackListView& tracks, const TermMatcher& term) {
  if (term.empty()) return false;
  const uint8_t* p = tracks.bytes().data();
  const int rows = tracks.row_count();
  for (int r = 1; r <= rows; ++r) {
    if (term.In(GetTextView(p + TrackTitleOffset(r), TrackListRecord::kTitleCapacity)) ||
        term.In(GetTextView(p + TrackPerformerOffset(r), TrackListRecord::kPerformerCapacity))) {
      return true;
    }
  }
  return false;
}

// The three searches walk the scan directly, so that the tests inline into the loop.
std::optional<int32_t> FindNextFieldMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                          SearchedText which, const SearchTerms& terms) {
  const TwoTermMatcher matcher(terms);
  // Keys are stored in the index entries, so this search opens neither the card file nor the
  // track-list file.
  if (which == SearchedText::kKey) {
    CardScan scan(db, last_index, {});
    return scan.FindNext(from, [&](const ScanItem& item) { return matcher.Matches(item.key()); }, ScanFiles{});
  }
  // Resolved once before the walk, which spares the test a switch for each card.
  const CardField field = CardFieldOf(which);
  CardScan scan(db, last_index, {.cards = true});
  return scan.FindNext(
      from, [&](const ScanItem& item) { return matcher.Matches(item.card()[field]); }, ScanFiles{.cards = true});
}

std::optional<int32_t> FindNextWholeCardMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                              std::string_view term) {
  const TermMatcher matcher(term);
  CardScan scan(db, last_index, {.cards = true});
  return scan.FindNext(
      from, [&](const ScanItem& item) { return CardContainsTerm(item.card(), matcher); }, ScanFiles{.cards = true});
}

std::optional<int32_t> FindNextTrackListMatch(const CardDatabase& db, int32_t last_index, int32_t from,
                                              std::string_view term) {
  const TermMatcher matcher(term);
  CardScan scan(db, last_index, {.tracks = true});
  return scan.FindNext(
      from, [&](const ScanItem& item) { return TracksContainTerm(item.tracks(), matcher); },
      ScanFiles{.tracks = true});
}

}  // namespace musik
