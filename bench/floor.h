// The floor of a command: the bytes it must read, already in memory, read once front to
// back through the same mappings the scans use and summed by one thread, and nothing
// else. The benchmarks report each figure beside the floor of the same run, as a ratio.
#pragma once

#include <cstdint>

#include "store/card_database.h"

namespace musik::bench {

enum class FloorBytes {
  kIndex,       // the .IDX file (the title search)
  kCards,       // the .IDX and .MUS files (whole-card and field searches, marking by a field)
  kFlags,       // the .IDX file and the 2-byte flag of each card (paging to marked cards, counting them)
  kUsedTracks,  // the .IDX file and the row count and used rows of each track list
  kCardsAndTrackTimes,  // the .IDX and .MUS files and the row count and used times of each track list (statistics)
};

struct FloorRead {
  uint64_t sum = 0;    // keeps the reads from being left out
  int64_t bytes = 0;   // the bytes the command needs (a flag counts 2, not a cache line)
};

// Reads the bytes of `what` of the database once.
FloorRead ReadFloor(const CardDatabase& db, FloorBytes what);

// The floor of paging to a marked card: the index entries of the positions from `from` to
// `to` (either way round) and the flag of each card they name, read in that order, as a
// walk in title order must read them (each flag in a cache line of its own, fetched a few
// positions ahead).
FloorRead ReadFloorOfPositions(const CardDatabase& db, int32_t from, int32_t to);

// Registers BM_Floor of `what` at each card count of CardCounts() (collection.h), for the
// benchmarks of a binary that run at those counts; returns true, for a static initializer.
bool RegisterFloorAtCardCounts(FloorBytes what);

}  // namespace musik::bench
