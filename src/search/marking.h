// Marking: the marked flag of one card, of the cards found by a field or track-list test, of all cards, and paging to marked cards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "scan/scan.h"
#include "scan/terms.h"
#include "store/card_database.h"
#include "store/records.h"

namespace musik {

inline constexpr int16_t kMarked = 1;
inline constexpr int16_t kNotMarked = 0;
// The flag is the first two bytes of a card: a test of the flag alone reads no more.
inline constexpr std::size_t kFlagBytes = 2;

// Sets the flag of the card at `position` (one read-modify-write of its 388-byte record; the
// other bytes stay as they are) and returns the card as it is now stored. A position outside
// 0..LastIndex or a damaged .TAG (ReadCheckedLastIndex) is "Lesen nach Dateiende (EOF)".
CardRecord SetCardMark(const CardDatabase& db, int32_t position, int16_t flag);

// The stored flag of the card at `position`.
int16_t StoredMark(const CardDatabase& db, int32_t position);

// The nearest position after (forward) or before `current` whose card has the flag 1; the
// current card itself is never tested and there is no wrap-around. Here and in the marking
// below, a damaged `last_index` (CheckLastIndex) is "Lesen nach Dateiende (EOF)" before
// anything is read or written.
std::optional<int32_t> FindMarkedCard(const CardDatabase& db, int32_t last_index, int32_t current, bool forward);

// Marks (flag 1) every card in 0..last_index whose tested text matches the terms; other
// cards keep their flag. `which` is the index key or one of the card fields. The index is
// walked first (a damaged entry fails before anything is written); the hits are written in
// record order, runs of cards at a time, with the bytes that one write per hit card gives: of
// the key once all are noted, of a card field block by block as the cards are tested front to
// back. A crash may leave some of them marked. Returns the number of positions that matched.
// The walks and the writes report to `progress`; stopped (Cancelled), the flags written until
// then stay.
int32_t MarkByField(const CardDatabase& db, int32_t last_index, SearchedText which, const SearchTerms& terms,
                    Progress* progress = nullptr);

// Marks every card whose stored bytes (CardRecord::kSize of them) pass `test`, which depends on
// nothing else and has no effect; written as MarkByField writes the hits of a card field.
// Returns the number of positions whose card passed.
int32_t MarkByCard(const CardDatabase& db, int32_t last_index, const std::function<bool(const uint8_t*)>& test,
                   Progress* progress = nullptr);

// Marks every card whose track list holds the term in a row's title or performer, once
// however many rows match, written as MarkByField writes. Returns the number of positions
// that matched.
int32_t MarkByTrackList(const CardDatabase& db, int32_t last_index, std::string_view term,
                        Progress* progress = nullptr);

enum class MarkChange { kClear, kSet, kInvert };

// Changes the flags of the cards stored at the record numbers given (of the .MUS file, in any
// order) as SetAllMarks changes those of the records the index names: a record given twice is
// set or cleared once, inverted twice. Written as MarkByField writes its hits: in record
// order, runs of cards at a time, reporting to `progress` before each run; stopped
// (Cancelled), the runs written until then stay. A record number outside the file is "Lesen
// nach Dateiende (EOF)" before anything is written.
void ChangeRecordFlags(const CardDatabase& db, std::span<const int32_t> records, MarkChange change,
                       Progress* progress = nullptr);

// Rewrites the flag of every card in 0..last_index: 0, 1, or 1 where it was 0 and 0 otherwise.
// The .MUS file is read and written in runs of records in record order; it ends with the bytes that
// rewriting the cards one by one in index order gives (a record that the index names twice is
// inverted twice). A record number outside the .MUS file is "Lesen nach Dateiende (EOF)"
// before anything is written. Reports to `progress` as MarkByField does.
void SetAllMarks(const CardDatabase& db, int32_t last_index, MarkChange change, Progress* progress = nullptr);

}  // namespace musik
