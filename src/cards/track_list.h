// The row operations of a card's track list: append, change and remove a track.
#pragma once

#include "store/records.h"

namespace musik {

// The track with its texts cut to what a row stores: title 25, performer 25, time 5.
Track CutTrack(const Track& track);

// Appends the track (cut) as row row_count + 1 and returns that row number; a full list
// (100 rows) stays as it is and gives 0.
int AppendTrack(TrackListRecord& list, const Track& track);

// Replaces row `row` (1..100) with the track (cut); the row count stays.
void SetTrack(TrackListRecord& list, int row, const Track& track);

// Removes row `row` (1..row_count): the rows after it move up one place, the row at the old
// row count is emptied and the count goes down by one. A row outside 1..row_count changes
// nothing and gives false.
bool DeleteTrackRow(TrackListRecord& list, int row);

}  // namespace musik
