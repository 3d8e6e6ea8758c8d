// The lists of cards: the columns of the three list layouts, compact list rows, and the
// fillers of the list of all cards and of the lists of one value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/card_database.h"
#include "store/records.h"
#include "store/text_runs.h"

namespace musik {

class CardView;

inline constexpr int kListColumnCount = 3;
using ListColumns = std::array<CardField, kListColumnCount>;

// The card fields of the three columns: Titel, Herausgeber, Art for layout 1; Titel, Art,
// Klassifizierung for layout 2; Titel, Art, Jahr for layout 3 and any other value.
ListColumns ListColumnsOf(int layout);

// The column heads (the field names) and the caption of the list dialog for layouts 1 to 3.
struct ListHeading {
  std::array<std::string_view, kListColumnCount> heads;
  std::string_view caption;
};
// Nothing for a value other than 1, 2 or 3.
std::optional<ListHeading> ListHeadingOf(int layout);

// The rows of one list in the order shown, each with the index position of its card and the
// texts of its three columns as stored (code page 1252). All texts share one buffer, so a
// list of 200,000 cards takes a few bytes per row besides its texts.
class ListRows {
 public:
  // The position of a row that shows no card (the empty row after the hits of a list).
  static constexpr int32_t kNoCard = -1;

  std::size_t size() const { return rows_.size() / sizeof(Row); }
  bool empty() const { return rows_.size() == 0; }
  int32_t position(std::size_t row) const { return Rows()[row].position; }
  bool HasCard(std::size_t row) const { return row < size() && Rows()[row].position != kNoCard; }
  std::string_view text(std::size_t row, int column) const;

  // A row for the card at `position`, with the fields `columns` of `card`.
  void AppendCard(int32_t position, const CardView& card, const ListColumns& columns);
  void AppendEmpty();
  // Room for `rows` rows, each to be given once by PlaceCard, in any order, and for the texts
  // of `columns` at their capacities.
  void PlaceRows(std::size_t rows, const ListColumns& columns);
  // Row `position` (below the count given to PlaceRows) shows the card at that position. The
  // row is noted in the order given and put in its place by FinishPlacing().
  void PlaceCard(int32_t position, const CardView& card, const ListColumns& columns);
  // Puts every row noted by PlaceCard in its place: one pass that fetches the places ahead,
  // instead of waiting for a distant place at every card of the walk. A row not given is
  // "Lesen nach Dateiende (EOF)".
  void FinishPlacing();
  // Gives back what growing left over.
  void ShrinkToFit();
  // The bytes the rows hold on the heap.
  std::size_t MemoryBytes() const { return rows_.capacity() + texts_.capacity(); }

 private:
  struct Row {
    int32_t position;
    uint32_t offset;  // of the first text in texts_; the others follow it
    std::array<uint8_t, kListColumnCount> length;
  };
  // The rows lie in a block of their own: a list of all cards takes its memory in the same
  // few large pages as its texts.
  Row* Rows() { return reinterpret_cast<Row*>(rows_.data()); }
  const Row* Rows() const { return reinterpret_cast<const Row*>(rows_.data()); }
  void Push(const Row& row);
  // The row of a card, its texts appended (into reserved room when `reserved`).
  Row RowOf(int32_t position, const CardView& card, const ListColumns& columns, bool reserved);
  TextRuns rows_;
  TextRuns placed_;  // the rows noted by PlaceCard, in the order given
  TextRuns texts_;
};

// Every card of the database in index order, with the columns of `layout`: row p shows the
// card at position p. Reads LastIndex afresh; a LastIndex of -1 gives no rows.
ListRows ListAllCards(const CardDatabase& db, int layout);

// The cards whose `field` contains `term` (ContainsTerm: only A to Z folded, an empty term
// matches nothing), in index order, followed by one empty row.
ListRows ListOfOneValue(const CardDatabase& db, int layout, CardField field, std::string_view term);

}  // namespace musik
