// Repairing a card database: what the check finds is mended in one change of the files.
#pragma once

#include <string>
#include <vector>

#include "store/card_database.h"

namespace musik {

// Takes the database's lock (DatabaseBusy when another copy of the program holds it), which
// settles a journal left by an interrupted change, then mends every fault DiagnoseDatabase
// finds, as one StoreChange: the old .IDX and .TAG are kept as "<.IDX>.bak" and "<.TAG>.bak"
// when either is written anew; the index is rebuilt from the valid entries in key order; the
// .TAG is set to their count − 1; partial last records are completed with zeros; a .DAT too
// short for a valid entry is extended with empty track lists; length bytes and row counts
// above their limits are clamped in place. Returns one line (UTF-8) per change made, none
// for a clean database, whose files are then left untouched. A journal that cannot be read
// back is DamagedJournal, with nothing changed.
std::vector<std::string> RepairDatabase(const CardDatabase& db);

// Sets the journal of an interrupted change aside, so that a database whose journal is damaged
// or foreign (DamagedJournal) can be opened as its four files are: under the database's lock,
// taken without settling it, the four files, the journal and the temporary files and second
// names beside the four are copied into a new folder "<name>.beiseite-JJJJ-MM-TT-hhmmss" beside
// the .MUS (<name>: the .MUS file's name without ".MUS"), flushed to disk, and then the journal
// is erased. Returns the line (UTF-8) that says so, empty when there is no journal.
std::string SetJournalAside(const CardDatabase& db);

}  // namespace musik
