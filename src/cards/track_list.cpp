/*
 * Changes a track list record in memory only, leaving the write to the caller; new texts pass
 * through CutTrack first.
 */
#include "cards/track_list.h"

namespace musik {

Track CutTrack(const Track& track) {
  return {CutText(track.titel, TrackListRecord::kTitleCapacity),
          CutText(track.interpret, TrackListRecord::kPerformerCapacity),
          CutText(track.zeit, TrackListRecord::kTimeCapacity)};
}

int AppendTrack(TrackListRecord& list, const Track& track) {
  if (list.row_count >= TrackListRecord::kMaxRows) return 0;
  const int n = list.row_count + 1;
  list.row(n) = CutTrack(track);
  list.row_count = static_cast<int16_t>(n);
  return n;
}

void SetTrack(TrackListRecord& list, int row, const Track& track) { list.row(row) = CutTrack(track); }

bool DeleteTrackRow(TrackListRecord& list, int row) {
  if (row < 1 || row > list.row_count) return false;
  // Goes upward so that no row is overwritten before it is copied: deleting row 2 of 4 moves 3 to
  // 2, then 4 to 3.
  for (int i = row + 1; i <= list.row_count; ++i) list.row(i - 1) = list.row(i);
  list.row(list.row_count) = Track{};
  --list.row_count;
  return true;
}

}  // namespace musik
