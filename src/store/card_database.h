// CardDatabase: the four file paths of a collection and the record reads and writes on them.
#pragma once

#include <cstdint>
#include <string>

#include "store/records.h"

namespace musik {

struct CardDatabase {
  std::string mus;  // as chosen by the user
  std::string idx;
  std::string tag;
  std::string dat;
  bool operator==(const CardDatabase&) const = default;
};

// The four paths for a .MUS path: the .MUS path without its last three characters, followed
// by "IDX", "TAG" and "DAT".
CardDatabase DatabasePathsFor(const std::string& mus_path);

// The four files by their real paths (RealPath), as a change and the lock name them; an empty
// path stays empty.
CardDatabase RealFiles(const CardDatabase& db);

// Whether the database is new: none of its four files holds a byte (missing or empty). Only a
// new database gets its missing files from a change; one whose files hold cards is never
// taken for new because its .IDX or .TAG is missing.
bool IsNewDatabase(const CardDatabase& db);

// The rules for a name chosen in the save dialog (a new database) and in the open dialog.
std::string NewDatabasePath(const std::string& chosen);
std::string OpenDatabasePath(const std::string& chosen);

// Each of these opens its file for the one access and closes it again.
int32_t ReadLastIndex(const CardDatabase& db);
void WriteLastIndex(const CardDatabase& db, int32_t last_index, bool create);
IndexEntry ReadIndexEntry(const CardDatabase& db, int64_t position);
CardRecord ReadCard(const CardDatabase& db, int64_t record_number);
TrackListRecord ReadTrackList(const CardDatabase& db, int64_t record_number);
// `create`: a missing file is created empty first (only the new-card save does this).
void WriteCard(const CardDatabase& db, int64_t record_number, const CardRecord& card, bool create);
void WriteTrackList(const CardDatabase& db, int64_t record_number, const TrackListRecord& list, bool create);
void WriteIndexEntry(const CardDatabase& db, int64_t position, const IndexEntry& entry, bool create);

// The card at a position: LastIndex, then (when the position is not past it) the index entry,
// the card and its track list, read in this order.
struct CardAt {
  int32_t last_index = -1;
  bool exists = false;
  IndexEntry entry;
  CardRecord card;
  TrackListRecord tracks;
};
CardAt ReadCardAt(const CardDatabase& db, int64_t position);

}  // namespace musik
