// Searches that find nothing on a collection of 200,000 cards (every card is visited), with
// the files in the page cache: each benchmark runs its search once before it is timed.
#include <benchmark/benchmark.h>

#include <optional>

#include "collection.h"
#include "search/scan.h"

namespace {

const musik::CardDatabase& Collection() {
  static const musik::CardDatabase db = musik::bench::EnsureCollection(200000);
  return db;
}

// Times `search`, which must find nothing.
template <class Search>
void RunSearch(benchmark::State& state, const Search& search) {
  if (search()) {
    state.SkipWithError("the search found a card");
    return;
  }
  for (auto _ : state) {
    std::optional<int32_t> hit = search();
    benchmark::DoNotOptimize(hit);
  }
}

void BM_TitleSearch(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{"zzzqqq", "UND", ""};
  RunSearch(state, [&] { return musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kKey, terms); });
}
BENCHMARK(BM_TitleSearch)->Unit(benchmark::kMillisecond);

void BM_FieldSearchBemerkung(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{"zzzqqq", "UND", ""};
  RunSearch(state, [&] { return musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kBemerkung, terms); });
}
BENCHMARK(BM_FieldSearchBemerkung)->Unit(benchmark::kMillisecond);

void BM_WholeCardSearch(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  RunSearch(state, [&] { return musik::FindNextWholeCardMatch(db, last, 0, "zzzqqq"); });
}
BENCHMARK(BM_WholeCardSearch)->Unit(benchmark::kMillisecond);

void BM_TrackListSearch(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  RunSearch(state, [&] { return musik::FindNextTrackListMatch(db, last, 0, "zzzqqq"); });
}
BENCHMARK(BM_TrackListSearch)->Unit(benchmark::kMillisecond);

// Every card in index order with its card record, as lists and exports walk them.
void BM_ForEachCard(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  RunSearch(state, [&]() -> std::optional<int32_t> {
    std::size_t total = 0;
    musik::ForEachCard(db, last, {.cards = true}, [&](const musik::ScanItem& item) {
      total += item.card()[musik::CardField::Titel].size();
    });
    benchmark::DoNotOptimize(total);
    return std::nullopt;
  });
}
BENCHMARK(BM_ForEachCard)->Unit(benchmark::kMillisecond);

}  // namespace
