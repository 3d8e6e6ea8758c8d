// The marked set as a whole: deleting the marked cards from the index and copying them into another database.
#pragma once

#include <cstdint>

#include "scan/progress.h"
#include "store/card_database.h"

namespace musik {

// Whether DeleteMarkedCards would delete a card: one at 0..LastIndex whose flag is not 0.
// Whether CopyMarkedCards would copy one: a card whose flag is 1. Both stop at the first such
// card; a damaged .TAG is "Lesen nach Dateiende (EOF)".
bool AnyCardToDelete(const CardDatabase& db);
bool AnyCardToCopy(const CardDatabase& db);

// Removes every card whose flag is not 0 from the index: the kept entries, in their order and
// with their record numbers, become the new .IDX and their count minus 1 the new LastIndex,
// in one change of the two files. The .MUS and .DAT files are not touched. When no card is
// dropped nothing is written. Returns the count of kept entries. The walks report to
// `progress`, which must not stop them. A damaged .TAG (ReadCheckedLastIndex) is "Lesen nach
// Dateiende (EOF)" before anything is written.
int32_t DeleteMarkedCards(const CardDatabase& db, Progress* progress = nullptr);

enum class CopyOutcome {
  kCopied,
  kTargetIsOpen,  // the target is the source database itself: nothing written
  kNoneMarked,    // no card has the flag 1: nothing written, no target created
};

// Writes the cards of `source` whose flag is 1, in title order, with their track lists, as
// the database `target`: record k of its .MUS and .DAT files and entry k of its index belong
// to the k-th copied card, and its .TAG holds the count minus 1. Existing files of the target
// are replaced; the four files change together or not at all. The target is locked while it
// is written: DatabaseBusy when another copy of the program has it open. A damaged .TAG of
// the source is "Lesen nach Dateiende (EOF)" before the target is touched.
// The walks report to `progress`, which must not stop them.
CopyOutcome CopyMarkedCards(const CardDatabase& source, const CardDatabase& target, Progress* progress = nullptr);

}  // namespace musik
