// Checking a card database for damage, and the plan of the repair that mends what it finds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/card_database.h"

namespace musik {

// One fault of a database: where it is, what is wrong and what a repair does about it.
struct DatabaseProblem {
  enum class Kind {
    kKeyOrder,         // an index entry whose key sorts before the one in front of it
    kPastEndOfCards,   // an entry naming a record outside the .MUS
    kPastEndOfTracks,  // an entry naming a card that has no record in the .DAT
    kDuplicateRecord,  // a second entry with the record number of an earlier one
    kLastIndex,        // the .TAG below -1, beyond the index, or missing
    kLengthByte,       // a text's length byte above its capacity
    kRowCount,         // a track list's row count outside 0..100
    kFileLength,       // a file length that is not a whole number of records
    kJournal,          // the journal of an interrupted change, or a damaged one
  };
  Kind kind;
  std::string file;    // the path of the file concerned
  std::string where;   // "Position 3", "Satz 7, Herausgeber" (UTF-8), empty for the whole file
  std::string what;    // what is wrong (UTF-8)
  std::string repair;  // what the repair does (UTF-8)
};

// The line `check` prints for a problem.
std::string ProblemLine(const DatabaseProblem& problem);

// What the repair writes; nothing when the database is clean.
struct RepairPlan {
  bool journal = false;               // a journal to settle (undone when the lock is taken)
  bool rewrite_index = false;         // the .IDX written anew from `index`
  std::vector<uint8_t> index;         // the valid entries in key order, lengths clamped
  bool rewrite_last_index = false;    // the .TAG written anew with `last_index`
  int32_t last_index = -1;
  int64_t cards_padding = 0;          // zero bytes that complete a partial last .MUS record
  int64_t tracks_padding = 0;         // the same for the .DAT
  int64_t cards_records = 0;          // the .MUS record count after padding
  int64_t tracks_records = 0;         // the .DAT record count after padding
  int64_t tracks_extend_to = 0;       // records the .DAT is extended to with empty track lists
  // Records written back with their length bytes and row counts clamped: (record, bytes).
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> card_fixes;
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> track_fixes;

  bool empty() const {
    return !journal && !rewrite_index && !rewrite_last_index && cards_padding == 0 && tracks_padding == 0 &&
           tracks_extend_to <= tracks_records && card_fixes.empty() && track_fixes.empty();
  }
};

// The bytes of the .MUS and the .DAT after the last record that an entry of the index names:
// deleted cards, or a file grown by damage. They are neither read nor checked.
struct Surplus {
  int64_t cards = 0;
  int64_t tracks = 0;
};

struct Diagnosis {
  std::vector<DatabaseProblem> problems;
  RepairPlan plan;
  Surplus surplus;
};

// Reads the four files (and looks for a journal) without changing anything, and finds every
// fault of the kinds above. The valid entries are those at positions 0..LastIndex (every whole
// entry of the file when the .TAG is out of range) whose record number names a record of the
// .MUS, without the later ones of a record number met before; the .MUS records and the track
// rows they name are checked, and nothing else of those two files is read: memory and time go
// with the index, not with the files (the rest is measured as the Surplus). A missing file is
// "Datei nicht gefunden", naming it.
Diagnosis DiagnoseDatabase(const CardDatabase& db);

// The figures `info` prints.
struct DatabaseInfo {
  int32_t cards = 0;                 // LastIndex + 1
  int32_t marked = 0;
  int64_t unreachable_records = 0;   // .MUS records that no valid entry names
  int64_t sizes[4] = {0, 0, 0, 0};   // bytes of the .MUS, .IDX, .TAG and .DAT
  Surplus surplus;
};
// Reads the index and the marked flags of the cards it names, nothing else of the files.
DatabaseInfo ReadDatabaseInfo(const CardDatabase& db);
// The surplus of the files, as ReadDatabaseInfo finds it.
Surplus MeasureSurplus(const CardDatabase& db);

}  // namespace musik
