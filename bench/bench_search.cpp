// Searches that find nothing on a collection of 200,000 cards: every card is visited.
#include <benchmark/benchmark.h>

#include "collection.h"
#include "search/scan.h"

namespace {

const musik::CardDatabase& Collection() {
  static const musik::CardDatabase db = musik::bench::EnsureCollection(200000);
  return db;
}

void BM_TitleSearch(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{"zzzqqq", "UND", ""};
  for (auto _ : state) {
    auto hit = musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kKey, terms);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_TitleSearch)->Unit(benchmark::kMillisecond);

void BM_FieldSearchBemerkung(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{"zzzqqq", "UND", ""};
  for (auto _ : state) {
    auto hit = musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kBemerkung, terms);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_FieldSearchBemerkung)->Unit(benchmark::kMillisecond);

void BM_WholeCardSearch(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  for (auto _ : state) {
    auto hit = musik::FindNextWholeCardMatch(db, last, 0, "zzzqqq");
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_WholeCardSearch)->Unit(benchmark::kMillisecond);

void BM_TrackListSearch(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  for (auto _ : state) {
    auto hit = musik::FindNextTrackListMatch(db, last, 0, "zzzqqq");
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_TrackListSearch)->Unit(benchmark::kMillisecond);

// Every card in index order with its card record, as lists and exports walk them.
void BM_ForEachCard(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  for (auto _ : state) {
    std::size_t total = 0;
    musik::ForEachCard(db, last, {.cards = true}, [&](const musik::ScanItem& item) {
      total += item.card()[musik::CardField::Titel].size();
    });
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ForEachCard)->Unit(benchmark::kMillisecond);

}  // namespace
