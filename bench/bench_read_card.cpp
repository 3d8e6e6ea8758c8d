// Showing a card in a collection of 200,000 cards: the four record reads behind each page turn.
#include <benchmark/benchmark.h>

#include "collection.h"

namespace {

void BM_ReadCardAt(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(200000);
  int64_t position = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(musik::ReadCardAt(db, position));
    position = (position + 7919) % 200000;  // spread over the whole collection
  }
}
BENCHMARK(BM_ReadCardAt)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
