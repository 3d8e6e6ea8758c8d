// Card file maintenance: deleting a card with its safety copy, restoring it, exporting one card
// into a new database, erasing another database and counting the marked cards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/card_database.h"
#include "store/store_change.h"

namespace musik {

// Whether a safety copy is present: the existence of "sicher.mu$" alone decides. Like every
// reader and writer of the safety copy, it takes the copy's own lock, which first settles a
// change of it that a crash stopped, in whichever database that change was made
// (DatabaseBusy while another copy of the program reads or changes it). In a working folder
// that may not be written it only looks.
bool SafetyCopyPresent();

// Settles the safety copy as its lock does (a change of it stopped by a crash, temporary files
// left beside it), when the program opens a database. Another copy of the program holding the
// safety copy keeps it as it is; nothing is reported: the commands that use the safety copy
// report what stops them.
void SettleSafetyFiles();

// Deletes the card at `position` from the index (the .MUS and .DAT records stay; the .IDX keeps
// its length). With `keep_safety_copy` the card is first saved as the safety copy, replacing an
// older one. A database of one card is never emptied: then nothing is written, an older safety
// copy stays, and the result is nothing. Otherwise the result is the new current position: the
// card before the deleted one, or the new first card. The safety copy and the removal are one
// change of `db`: a failure or a crash leaves both or neither, and a restore into another
// database after the crash finds the old copy or the new one, whole. A damaged .TAG is
// "Lesen nach Dateiende (EOF)" before anything is written. A deletion without a safety copy
// neither reads nor writes the safety copy; one with it, where the working folder may not be
// written, is "Dateizugriff verweigert" with a notice that names the folder, nothing changed.
std::optional<int32_t> DeleteCardAt(const CardDatabase& db, int32_t position, bool keep_safety_copy);

// Inserts the safety copy into `db` under a new record number (the highest in the index + 1) at
// its place in title order (after equal keys), with its content, marked flag and track list,
// and erases the safety copy in the same change. Returns the position of the restored card.
// The caller checks SafetyCopyPresent first; a missing "sicher.id$" or "sicher.da$" fails
// before anything is written, as do a damaged .TAG of `db` and an entry naming a record outside
// its .MUS or .DAT file ("Lesen nach Dateiende (EOF)"), and a working folder that may not be
// written (the notice of DeleteCardAt).
int32_t RestoreSafetyCopy(const CardDatabase& db);

// Writes the card at `position` of `db`, with its track list and marked flag, as the only card
// of the database `target` (record 0, key as in the index, LastIndex 0). Existing files of the
// target are replaced only once all four new files are complete. `db` is not changed. The
// target is locked while it is written (DatabaseBusy when another copy of the program has it).
// A position outside 0..LastIndex or a damaged .TAG is "Lesen nach Dateiende (EOF)".
void ExportCardTo(const CardDatabase& db, int32_t position, const CardDatabase& target);

// Erases the .MUS, .IDX, .TAG and .DAT file of `target`, in this order, under its lock
// (DatabaseBusy when another copy of the program has it); a missing one is skipped. When one of
// them is write-protected (WriteProtected), "Dateizugriff verweigert" and nothing is erased.
void EraseDatabase(const CardDatabase& target);

// The number of cards at positions 0..last_index whose marked flag is 1; a damaged
// `last_index` (CheckLastIndex) is "Lesen nach Dateiende (EOF)".
int32_t CountMarkedCards(const CardDatabase& db, int32_t last_index);

}  // namespace musik
