// Generated collections for the benchmarks: a database of N cards in title order, record
// numbers shuffled, every field and a few tracks filled.
#pragma once

#include <string>
#include <vector>

#include "store/card_database.h"

namespace musik::bench {

// Creates (once) and returns a collection of `cards` cards under $MUSIK_BENCH_DIR, or
// /tmp/musik-bench when it is not set. The collection is reused by later runs.
CardDatabase EnsureCollection(int cards);

// The card count in $MUSIK_BENCH_CARDS, or `otherwise` when it is not set.
int CardsOr(int otherwise);

// Writes a fresh collection of `cards` cards at the .MUS path `mus`.
CardDatabase WriteCollection(const std::string& mus, int cards);

// EnsureCollection(cards), made once per process.
const CardDatabase& SharedCollection(int cards);

// The card counts a benchmark is run at: 20,000 and 200,000, and the count in
// $MUSIK_BENCH_CARDS when it is set.
std::vector<int> CardCounts();

}  // namespace musik::bench
