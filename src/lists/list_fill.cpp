#include "lists/list_fill.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>

#include "scan/scan.h"
#include "scan/terms.h"

namespace musik {
namespace {

// The rows a list of positions 0..last_index can have: no more than the index file holds
// entries, so that a damaged LastIndex does not reserve memory for cards that are not there.
std::size_t RowsToReserve(const CardDatabase& db, int32_t last_index) {
  if (last_index < 0) return 0;
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(db.idx, error);
  if (error) return 0;
  return static_cast<std::size_t>(
      std::min<std::uintmax_t>(static_cast<std::uintmax_t>(last_index) + 1, bytes / IndexEntry::kSize));
}

}  // namespace

ListColumns ListColumnsOf(int layout) {
  switch (layout) {
    case 1: return {CardField::Titel, CardField::Herausgeber, CardField::Art};
    case 2: return {CardField::Titel, CardField::Art, CardField::Klassifizierung};
    default: return {CardField::Titel, CardField::Art, CardField::Jahr};
  }
}

std::optional<ListHeading> ListHeadingOf(int layout) {
  switch (layout) {
    case 1: return ListHeading{{"Titel", "Herausgeber", "Art"}, "Listenanzeige [Titel, Herausgeber, Art]"};
    case 2: return ListHeading{{"Titel", "Art", "Klassifizierung"}, "Listenanzeige [Titel, Art, Klassifizierung]"};
    case 3: return ListHeading{{"Titel", "Art", "Jahr"}, "Listenanzeige [Titel, Art, Jahr]"};
    default: return std::nullopt;
  }
}

std::string_view ListRows::text(std::size_t row, int column) const {
  const Row& r = rows_[row];
  std::size_t offset = r.offset;
  for (int c = 0; c < column; ++c) offset += r.length[static_cast<std::size_t>(c)];
  return std::string_view(texts_).substr(offset, r.length[static_cast<std::size_t>(column)]);
}

void ListRows::Reserve(std::size_t rows) { rows_.reserve(rows); }

void ListRows::AppendCard(int32_t position, const CardView& card, const ListColumns& columns) {
  // Offsets are 32 bits: far more than the texts of the largest collection need.
  if (texts_.size() > std::numeric_limits<uint32_t>::max() - 3 * 255) throw std::bad_alloc();
  Row row{position, static_cast<uint32_t>(texts_.size()), {}};
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string_view text = card[columns[c]];  // at most 200 bytes, a field's capacity
    row.length[c] = static_cast<uint8_t>(text.size());
    texts_.append(text);
  }
  rows_.push_back(row);
}

void ListRows::AppendEmpty() { rows_.push_back(Row{kNoCard, static_cast<uint32_t>(texts_.size()), {}}); }

void ListRows::ShrinkToFit() {
  rows_.shrink_to_fit();
  texts_.shrink_to_fit();
}

ListRows ListAllCards(const CardDatabase& db, int layout) {
  const int32_t last_index = ReadLastIndex(db);
  const ListColumns columns = ListColumnsOf(layout);
  ListRows rows;
  rows.Reserve(RowsToReserve(db, last_index));
  CardScan scan(db, last_index, {.cards = true});
  scan.ForEach(0, [&](const ScanItem& item) { rows.AppendCard(item.position(), item.card(), columns); });
  rows.ShrinkToFit();
  return rows;
}

ListRows ListOfOneValue(const CardDatabase& db, int layout, CardField field, std::string_view term) {
  const int32_t last_index = ReadLastIndex(db);
  const ListColumns columns = ListColumnsOf(layout);
  const TermMatcher matcher(term);
  ListRows rows;
  CardScan scan(db, last_index, {.cards = true});
  scan.ForEach(0, [&](const ScanItem& item) {
    const CardView card = item.card();
    if (matcher.In(card[field])) rows.AppendCard(item.position(), card, columns);
  });
  rows.AppendEmpty();
  rows.ShrinkToFit();
  return rows;
}

}  // namespace musik
