// Duplicate cards: the cards whose Titel and Herausgeber, compared as the import compares them,
// equal those of an earlier card in title order; found for a list, or marked.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/progress.h"
#include "store/card_database.h"

namespace musik {

// A card of a group: its position in title order, the record that holds it and its flag as
// it was read.
struct DuplicateCard {
  int32_t position;
  int32_t record_number;
  int16_t marked;
};

// Cards with one Titel and Herausgeber (DuplicateKey), in title order: the first is the card
// that is kept, the others are its duplicates.
struct DuplicateGroup {
  std::vector<DuplicateCard> cards;
};

// Every group of two or more cards in 0..last_index, ordered by the position of its first
// card. The cards are read once, front to back; a record that the index names at two
// positions is one card and counts once, at its first position. A damaged `last_index`
// (CheckLastIndex) or entry is "Lesen nach Dateiende (EOF)". Reports to `progress`.
std::vector<DuplicateGroup> FindDuplicateCards(const CardDatabase& db, int32_t last_index,
                                               Progress* progress = nullptr);

// Marks every card of the groups but the first of each, so that deleting the marked cards
// keeps one card of each: the first card of a group that is marked loses its mark, and this
// is written first; the cards of no group keep their flag. Only flags that change are written
// (ChangeRecordFlags). Returns the number of duplicates, now all marked. Stopped (Cancelled)
// while the cards are read, nothing is written; while the flags are written, the runs written
// until then stay.
int32_t MarkDuplicateCards(const CardDatabase& db, int32_t last_index, Progress* progress = nullptr);

}  // namespace musik
