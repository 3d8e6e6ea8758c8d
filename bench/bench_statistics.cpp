// The statistics of a collection of 20,000 and 200,000 cards ($MUSIK_BENCH_CARDS as well if
// set), with the files in the page cache (each benchmark runs once before it is timed),
// beside BM_Floor of the bytes it reads (floor.h: the .IDX and .MUS files and the row count
// and used times of each track list) in the same run; report the ratio of the two.
#include <benchmark/benchmark.h>

#include "collection.h"
#include "floor.h"
#include "statistics/collection_statistics.h"
#include "store/card_database.h"

namespace {

void BM_GatherStatistics(benchmark::State& state) {
  const musik::CardDatabase& db = musik::bench::SharedCollection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  if (musik::GatherStatistics(db, last).cards != last + 1) state.SkipWithError("not every card was counted");
  for (auto _ : state) benchmark::DoNotOptimize(musik::GatherStatistics(db, last).tracks);
}
BENCHMARK(BM_GatherStatistics)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Arg(cards);
    })
    ->Unit(benchmark::kMillisecond);

const bool kFloorRegistered =
    musik::bench::RegisterFloorAtCardCounts(musik::bench::FloorBytes::kCardsAndTrackTimes);

}  // namespace
