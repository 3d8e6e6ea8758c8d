#include "lists/list_fill.h"

#include <cstring>
#include <limits>
#include <new>

#include "scan/scan.h"
#include "scan/terms.h"
#include "store/index.h"
#include "store/io_error.h"

namespace musik {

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
  const Row& r = Rows()[row];
  std::size_t offset = r.offset;
  for (int c = 0; c < column; ++c) offset += r.length[static_cast<std::size_t>(c)];
  return std::string_view(texts_.data() + offset, r.length[static_cast<std::size_t>(column)]);
}

void ListRows::Push(const Row& row) {
  rows_.Append(std::string_view(reinterpret_cast<const char*>(&row), sizeof row));
}

// Every field a list shows lies far enough inside the card for a short copy (TextRuns).
static_assert(CardFieldLayout(CardField::Gesamtdauer).offset + 1 + TextRuns::kShortText <= CardRecord::kSize);

ListRows::Row ListRows::RowOf(int32_t position, const CardView& card, const ListColumns& columns, bool reserved) {
  // Offsets are 32 bits: far more than the texts of the largest collection need.
  if (texts_.size() > std::numeric_limits<uint32_t>::max() - 3 * 255) throw std::bad_alloc();
  Row row{position, static_cast<uint32_t>(texts_.size()), {}};
  const uint8_t* bytes = card.bytes().data();
  if (reserved) {
    char* const start = texts_.end();
    char* end = start;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string_view text = CardFieldText(bytes, columns[c]);  // at most 50 bytes
      row.length[c] = static_cast<uint8_t>(text.size());
      end = TextRuns::PutShort(end, text);
    }
    texts_.Extend(static_cast<std::size_t>(end - start));
    return row;
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string_view text = CardFieldText(bytes, columns[c]);
    row.length[c] = static_cast<uint8_t>(text.size());
    texts_.Append(text);
  }
  return row;
}

void ListRows::AppendCard(int32_t position, const CardView& card, const ListColumns& columns) {
  Push(RowOf(position, card, columns, false));
}

void ListRows::AppendEmpty() { Push(Row{kNoCard, static_cast<uint32_t>(texts_.size()), {}}); }

void ListRows::PlaceRows(std::size_t rows, const ListColumns& columns) {
  std::size_t per_row = 0;
  for (CardField field : columns) per_row += CardFieldLayout(field).capacity;
  rows_.Reserve(rows * sizeof(Row));
  rows_.Extend(rows * sizeof(Row));
  placed_.Reserve(rows * sizeof(Row));
  texts_.Reserve(rows * per_row + TextRuns::kShortText);
}

void ListRows::PlaceCard(int32_t position, const CardView& card, const ListColumns& columns) {
  const Row row = RowOf(position, card, columns, true);
  std::memcpy(placed_.end(), &row, sizeof row);
  placed_.Extend(sizeof row);
}

void ListRows::FinishPlacing() {
  const Row* noted = reinterpret_cast<const Row*>(placed_.data());
  const std::size_t count = placed_.size() / sizeof(Row);
  // Every row must have been given, or a row would show bytes that were never written.
  if (count != size()) throw IoError(kReadPastEof);
  Row* rows = Rows();
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(rows + noted[i + kAhead].position, 1);
    rows[static_cast<std::size_t>(noted[i].position)] = noted[i];
  }
  placed_ = TextRuns();
}

void ListRows::ShrinkToFit() {
  rows_.ShrinkToFit();
  texts_.ShrinkToFit();
}

ListRows ListAllCards(const CardDatabase& db, int layout) {
  const int32_t last_index = ReadLastIndex(db);
  const ListColumns columns = ListColumnsOf(layout);
  ListRows rows;
  CardScan scan(db, last_index, {.cards = true});
  // The cards are read in the order of the card file, each row placed at its position: the
  // walk reads the file front to back instead of waiting for every card in title order. It
  // visits every position once, after checking every entry (a damaged one fails before).
  const std::size_t count = PositionsInIndexFile(db, last_index);
  rows.PlaceRows(count, columns);
  scan.ForEachInRecordOrder([&](const ScanItem& item) {
    // Only an index that grew since its size was taken has more entries.
    if (static_cast<std::size_t>(item.position()) >= count) throw IoError(kReadPastEof);
    rows.PlaceCard(item.position(), item.card(), columns);
  });
  rows.FinishPlacing();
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
