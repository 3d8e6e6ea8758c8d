// Scans of generated collections of 20,000 and 200,000 cards (and $MUSIK_BENCH_CARDS if set), with the files in the page
// cache (each benchmark runs once before it is timed), beside a plain C streaming read of
// the same files as the reference.
//
// Arguments: the collection's card count, then the term: 2, 4 or 6 for a term of that many
// letters that occurs nowhere (every card is visited and tested), 0 for a term that occurs
// in (nearly) every card, counted hit by hit through one held scan (the whole-card search
// through the WholeCardSearch the window holds for one command).
// Each search is reported as a ratio to BM_Floor of the bytes it reads (floor.h) in the
// same run: 0 the .IDX (title search), 1 .IDX and .MUS (field and whole-card searches),
// 3 .IDX and the used rows of the .DAT (track-list search). BM_CStreamRead copies the
// same files with read() (1: .IDX; 2: .IDX and .MUS; 3: .IDX and .DAT), for comparison.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collection.h"
#include "floor.h"
#include "scan/mapped_file.h"
#include "scan/scan.h"
#include "scan/slot_search.h"
#include "scan/whole_card_search.h"

namespace {

const musik::CardDatabase& Collection(int cards) {
  static std::map<int, musik::CardDatabase> collections;
  auto it = collections.find(cards);
  if (it == collections.end()) it = collections.emplace(cards, musik::bench::EnsureCollection(cards)).first;
  return it->second;
}

// Terms found in no card: the letters are common, the words are not in the collection.
std::string Missing(int64_t letters) {
  switch (letters) {
    case 2: return "eq";
    case 4: return "endo";
    default: return "lieben";
  }
}

// The private memory of the process beyond its file mappings (RssAnon, in KiB).
long AnonymousKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  }
  return -1;
}

// Times `search` (a search that must find nothing) or, for the term in every card,
// `count_hits` (which must count some).
template <class Search, class Count>
void Run(benchmark::State& state, const Search& search, const Count& count_hits) {
  const bool every = state.range(1) == 0;
  const long anon_before = AnonymousKiB();
  const int64_t first = every ? count_hits() : (search() ? 1 : 0);
  if (every ? first == 0 : first != 0) {
    state.SkipWithError(every ? "no card found" : "the search found a card");
    return;
  }
  state.counters["anon_KiB"] = static_cast<double>(AnonymousKiB() - anon_before);
  for (auto _ : state) {
    if (every) {
      benchmark::DoNotOptimize(count_hits());
    } else {
      std::optional<int32_t> hit = search();
      benchmark::DoNotOptimize(hit);
    }
  }
  if (every) state.counters["hits"] = static_cast<double>(first);
}

// Every hit of `test`, one FindNext after the other through one held scan.
template <class Test>
int64_t CountHits(const musik::CardDatabase& db, int32_t last, musik::ScanFiles files, const Test& test) {
  musik::CardScan scan(db, last, files);
  int64_t hits = 0;
  for (auto p = scan.FindNext(0, test); p; p = scan.FindNext(*p + 1, test)) ++hits;
  return hits;
}

// The collection sizes: 20,000, 200,000 and the count in $MUSIK_BENCH_CARDS.
std::vector<int64_t> Sizes() {
  std::vector<int64_t> sizes{20000, 200000};
  if (const int more = musik::bench::CardsOr(0); more > 0) sizes.push_back(more);
  return sizes;
}

void Arguments(benchmark::internal::Benchmark* b) {
  for (const int64_t cards : Sizes()) {
    for (const int term : {2, 4, 6, 0}) b->Args({cards, term});
  }
}

void BM_TitleSearch(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{Missing(state.range(1)), "UND", ""};
  const musik::TwoTermMatcher every({" ", "UND", ""});  // every key has a blank
  Run(
      state, [&] { return musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kKey, terms); },
      [&] {
        musik::CardScan scan(db, last, {});
        int64_t hits = 0;
        for (auto p = scan.FindNextKeyMatch(0, every); p; p = scan.FindNextKeyMatch(*p + 1, every)) ++hits;
        return hits;
      });
}
BENCHMARK(BM_TitleSearch)->Apply(Arguments)->Unit(benchmark::kMillisecond);

// The title search for two terms that no key holds together, for every key (argument 1):
// 0 "e UND zzqx" (Term1 on most keys, Term2 on none), 1 "zzqx UND e", 2 "sommex ODER zzqx"
// and 3 "zzqx ODER sommex" (neither on any key). Its floor is one read of the index.
void BM_TitleSearchTwoTerms(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  static const musik::SearchTerms kTerms[] = {
      {"e", "UND", "zzqx"}, {"zzqx", "UND", "e"}, {"sommex", "ODER", "zzqx"}, {"zzqx", "ODER", "sommex"}};
  const musik::SearchTerms& terms = kTerms[state.range(1)];
  if (musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kKey, terms)) {
    state.SkipWithError("the search found a card");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kKey, terms));
}
BENCHMARK(BM_TitleSearchTwoTerms)->ArgsProduct({Sizes(), {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

void BM_FieldSearchBemerkung(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{Missing(state.range(1)), "UND", ""};
  const musik::TwoTermMatcher every({"verliehen", "UND", ""});
  Run(
      state, [&] { return musik::FindNextFieldMatch(db, last, 0, musik::SearchedText::kBemerkung, terms); },
      [&] {
        const auto test = [&](const musik::ScanItem& item) {
          return every.Matches(item.card()[musik::CardField::Bemerkung]);
        };
        return CountHits(db, last, {.cards = true}, test);
      });
}
BENCHMARK(BM_FieldSearchBemerkung)->Apply(Arguments)->Unit(benchmark::kMillisecond);

void BM_WholeCardSearch(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const std::string term = Missing(state.range(1));
  Run(
      state, [&] { return musik::WholeCardSearch(db, last, term).FindNext(0); },
      [&] {
        musik::WholeCardSearch search(db, last, "19,90");
        int64_t hits = 0;
        for (auto p = search.FindNext(0); p; p = search.FindNext(*p + 1)) ++hits;
        return hits;
      });
}
BENCHMARK(BM_WholeCardSearch)->Apply(Arguments)->Unit(benchmark::kMillisecond);

// The whole-card search for a two-letter term found nowhere (no candidate to confirm:
// the steps alone) with each method of the slot search
// (argument 1: 0 AVX2, 1 SSE2, 2 words, as slot_search::Method numbers them).
void BM_WholeCardSearchByMethod(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const auto method = static_cast<musik::slot_search::Method>(state.range(1));
  if (method == musik::slot_search::Method::kAvx2 && !musik::slot_search::HasAvx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  const musik::slot_search::Method before = musik::slot_search::ChooseMethod(method);
  for (auto _ : state) benchmark::DoNotOptimize(musik::FindNextWholeCardMatch(db, last, 0, Missing(2)));
  musik::slot_search::ChooseMethod(before);
}
BENCHMARK(BM_WholeCardSearchByMethod)->ArgsProduct({Sizes(), {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The kernel alone: the nine fields of 512 cards (200 KB, in the processor's cache) searched
// for a two-letter term found nowhere, with one method of the slot search.
template <musik::slot_search::Method kMethod>
void BM_FieldsContainInCache(benchmark::State& state) {
  const auto& db = Collection(20000);
  musik::MappedRecordFile cards(db.mus, musik::CardRecord::kSize);
  constexpr int kCards = 512;
  const musik::TermMatcher term(Missing(2));
  for (auto _ : state) {
    int hits = 0;
    for (int r = 0; r < kCards; ++r) {
      hits += musik::slot_search::FieldsContain<kMethod>(cards.mapped_records() + r * musik::CardRecord::kSize,
                                                        term.folded());
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(state.iterations() * kCards * static_cast<int64_t>(musik::CardRecord::kSize));
}
#if defined(MUSIK_SLOT_SEARCH_AVX2)
BENCHMARK(BM_FieldsContainInCache<musik::slot_search::Method::kAvx2>);
#endif
BENCHMARK(BM_FieldsContainInCache<musik::slot_search::Method::kSse2>);
BENCHMARK(BM_FieldsContainInCache<musik::slot_search::Method::kWords>);

// The hits of the term in every card noted as marking notes hits: every card tested front
// to back, then the index walked for the cards it names. A pattern for comparison, not a
// command: the whole-card search as the window runs it, hit by hit, is BM_WholeCardSearch
// with the term in every card (argument 0).
void BM_WholeCardHitsInRecordOrder(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const musik::TermMatcher every("19,90");
  int64_t hits = 0;
  for (auto _ : state) {
    musik::CardScan scan(db, last, {.cards = true});
    const musik::RecordBits passed = scan.TestEveryRecord(
        {.cards = true}, [&](const uint8_t* card) { return musik::slot_search::FieldsContain(card, every.folded()); });
    hits = 0;
    scan.ForEach(0, [&](const musik::ScanItem& item) { hits += passed.Passed(item.record_number()) ? 1 : 0; }, {});
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_WholeCardHitsInRecordOrder)->ArgsProduct({Sizes()})->Unit(benchmark::kMillisecond);

void BM_TrackListSearch(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const std::string term = Missing(state.range(1));
  const musik::TermMatcher every("band");  // the performer of every row
  Run(
      state, [&] { return musik::FindNextTrackListMatch(db, last, 0, term); },
      [&] {
        const auto test = [&](const musik::ScanItem& item) { return musik::TracksContainTerm(item.tracks(), every); };
        return CountHits(db, last, {.tracks = true}, test);
      });
}
BENCHMARK(BM_TrackListSearch)->Apply(Arguments)->Unit(benchmark::kMillisecond);

// Every card with its card record, in index order and in record order (argument 1), as
// lists and exports walk them.
void BM_ForEachCard(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  for (auto _ : state) {
    std::size_t total = 0;
    const auto visit = [&](const musik::ScanItem& item) { total += item.card()[musik::CardField::Bemerkung].size(); };
    if (state.range(1) == 0) {
      musik::ForEachCard(db, last, {.cards = true}, visit);
    } else {
      musik::ForEachCardInRecordOrder(db, last, {.cards = true}, visit);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ForEachCard)->ArgsProduct({Sizes(), {0, 1}})->Unit(benchmark::kMillisecond);

// The whole-card and track-list tests in record order, for comparison with title order.
void BM_TrackListInRecordOrder(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const int32_t last = musik::ReadLastIndex(db);
  const musik::TermMatcher term(Missing(6));
  for (auto _ : state) {
    int64_t hits = 0;
    musik::ForEachCardInRecordOrder(db, last, {.tracks = true}, [&](const musik::ScanItem& item) {
      hits += musik::TracksContainTerm(item.tracks(), term) ? 1 : 0;
    });
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_TrackListInRecordOrder)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The floor: the bytes a search must read, read and summed in place (floor.h).
void BM_Floor(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const auto what = static_cast<musik::bench::FloorBytes>(state.range(1));
  int64_t bytes = 0;
  for (auto _ : state) {
    const musik::bench::FloorRead read = musik::bench::ReadFloor(db, what);
    benchmark::DoNotOptimize(read.sum);
    bytes += read.bytes;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Floor)
    ->ArgsProduct({Sizes(),
                   {static_cast<int>(musik::bench::FloorBytes::kIndex), static_cast<int>(musik::bench::FloorBytes::kCards),
                    static_cast<int>(musik::bench::FloorBytes::kUsedTracks)}})
    ->Unit(benchmark::kMillisecond);

// A read() copy of the files a search reads, read front to back with read() in blocks of
// 64 KiB, one byte of each 64 summed so that every block is used.
void BM_CStreamRead(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  std::vector<std::string> paths{db.idx};
  if (state.range(1) == 2) paths.push_back(db.mus);
  if (state.range(1) == 3) paths.push_back(db.dat);
  std::vector<unsigned char> buffer(64 * 1024);
  int64_t bytes = 0;
  for (auto _ : state) {
    unsigned sum = 0;
    for (const std::string& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0) {
        state.SkipWithError("cannot open");
        return;
      }
      for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        for (ssize_t i = 0; i < got; i += 64) sum += buffer[static_cast<std::size_t>(i)];
        bytes += got;
      }
      ::close(fd);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CStreamRead)->ArgsProduct({{20000, 200000}, {1, 2, 3}})->Unit(benchmark::kMillisecond);

}  // namespace
