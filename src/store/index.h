// The title-ordered index: key order, insert position, record numbers, insertion and removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "store/card_database.h"
#include "store/text_runs.h"

namespace musik {

class StoreChange;

// Key order: the bytes as unsigned code page 1252 codes, the first difference decides, a
// prefix sorts first. Returns -1, 0 or 1.
int CompareKeys(std::string_view a, std::string_view b);

// The position a new key goes to: before the first entry whose key sorts after `key`, so after
// all equal keys; LastIndex + 1 when there is none. 0 when the .TAG file does not exist.
int32_t FindInsertPosition(const CardDatabase& db, std::string_view key);

// One more than the highest record number of the valid entries (at least 1, since the highest
// starts at 0). 0 when the .TAG file does not exist.
int32_t NextFreeRecordNumber(const CardDatabase& db);

// LastIndex for a command that writes: a value below -1, or one naming more positions than
// the .IDX file holds entries for, is a damaged .TAG and "Lesen nach Dateiende (EOF)",
// before anything is written. CheckLastIndex checks a value already read.
int32_t ReadCheckedLastIndex(const CardDatabase& db);
int32_t CheckLastIndex(const CardDatabase& db, int32_t last_index);

// Record numbers lowest..highest for a command that writes: a record that is not in both the
// .MUS and the .DAT file belongs to a damaged index entry, and writing there would grow the
// files to it. "Lesen nach Dateiende (EOF)", before anything is written.
void CheckRecordNumbers(const CardDatabase& db, int32_t lowest, int32_t highest);

// How many of the positions 0..last_index the .IDX file holds entries for (0 when it cannot be
// read): what a walk over them may reserve room for, so that a damaged LastIndex does not
// reserve memory for cards that are not there.
std::size_t PositionsInIndexFile(const CardDatabase& db, int32_t last_index);

// Writes the .IDX file anew with LastIndex + 2 entries: the old entries 0..position-1, the new
// one (key cut to 50), the old entries position..LastIndex. Stale records after LastIndex are
// dropped. The old file is replaced only once the new one is complete. The .TAG file is not
// changed; the caller adds 1 to LastIndex afterwards.
void InsertIndexEntry(const CardDatabase& db, int32_t position, std::string_view key, int32_t record_number);

// Moves the entries after `position` down one place (the file keeps its length, so a stale
// copy of the new last entry stays behind) and lowers LastIndex by 1, as one change.
void RemoveIndexEntry(const CardDatabase& db, int32_t position);
// The same, staged in a change of several files: the new index (the old file's bytes with the
// entries position+1..LastIndex moved down one place) and LastIndex - 1.
void StageRemoveIndexEntry(StoreChange& change, const CardDatabase& db, int32_t position);

// The valid entries 0..LastIndex of an index, read in one pass, for an operation that needs
// the position, the next free number and the rewrite together. Each record is kept in the form
// a rewrite stores: the key's length clamped to 50 and the bytes after the key zeroed.
struct IndexImage {
  int32_t last_index = -1;
  std::span<uint8_t> records;  // last_index + 1 records of IndexEntry::kSize bytes, in `mapping` or `block`
  // A private mapping of the file: its pages are the file's cached pages until a record is
  // changed into the stored form, which copies that page for this process alone.
  std::shared_ptr<uint8_t> mapping;
  // Where the file cannot be mapped: taken in huge pages where the system offers them, so that
  // the 11 MB of 200,000 entries cost a few page faults instead of one for every 4 KiB.
  TextRuns block;
};

// Reads LastIndex from the .TAG file and the entries 0..LastIndex from the .IDX file. A
// LastIndex below -1 or past the end of the .IDX file is "Lesen nach Dateiende (EOF)".
IndexImage ReadIndexImage(const CardDatabase& db);

// FindInsertPosition on an image already read.
int32_t InsertPositionIn(const IndexImage& image, std::string_view key);
// NextFreeRecordNumber on an image already read, for the new record of a change: in the same
// pass, every entry's record number is checked (CheckRecordNumbers).
int32_t NextFreeRecordNumberIn(const CardDatabase& db, const IndexImage& image);

// InsertIndexEntry from an image already read.
void WriteIndexWithEntry(const CardDatabase& db, const IndexImage& image, int32_t position, std::string_view key,
                         int32_t record_number);
// Staged in a change of several files: the index with the new entry (as WriteIndexWithEntry
// writes it) and LastIndex + 1.
void StageIndexWithEntry(StoreChange& change, const CardDatabase& db, const IndexImage& image, int32_t position,
                         std::string_view key, int32_t record_number);

}  // namespace musik
