// Storing a card from the card fields: a new card with its index entry, or an edited card in place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "store/card_database.h"
#include "store/records.h"

namespace musik {

// IsNewDatabase (store/card_database.h): a database none of whose files holds a byte; its
// first saved card creates the four files.

// Saves a new card with the nine fields (code page 1252, cut to their capacities), unmarked and
// with the track list given (empty unless read from a disc), and returns its position in title order. The title as given is the
// key. The index is read once. One change of the four files (StoreChange): the card and its
// track list, the index (rewritten, or created with the one entry), LastIndex (+1, or a new
// .TAG with 0). A failure or a crash leaves the four files as they were. A damaged .TAG or an
// index entry naming a record outside the .MUS or .DAT file is "Lesen nach Dateiende (EOF)",
// before anything is written.
int32_t StoreNewCard(const CardDatabase& db, const std::array<std::string, kCardFieldCount>& fields,
                     const TrackListRecord& tracks = TrackListRecord{});

// Replaces the nine fields of the card at `position` (cut to their capacities), keeping its
// marked flag and index entry, and returns the record as written. The card keeps its track
// list, or gets `tracks` in the same change when given. A position outside 0..LastIndex, a
// damaged .TAG or an entry naming a record outside the files is "Lesen nach Dateiende (EOF)"
// and nothing is written.
CardRecord StoreEditedCard(const CardDatabase& db, int32_t position,
                           const std::array<std::string, kCardFieldCount>& fields,
                           const std::optional<TrackListRecord>& tracks = std::nullopt);

}  // namespace musik
