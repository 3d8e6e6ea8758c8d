// Scans of generated collections of 20,000 and 200,000 cards, with the files in the page
// cache (each benchmark runs once before it is timed), beside a plain C streaming read of
// the same files as the reference.
//
// Arguments: the collection's card count, then the term: 2, 4 or 6 for a term of that many
// letters that occurs nowhere (every card is visited and tested), 0 for a term that occurs
// in (nearly) every card, counted hit by hit through one held scan as marking does it.
// Compare each search with BM_CStreamRead of the files it reads (1: .IDX; 2: .IDX and
// .MUS; 3: .IDX and .DAT) in the same run.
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
#include "scan/scan.h"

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

void Arguments(benchmark::internal::Benchmark* b) {
  for (const int cards : {20000, 200000}) {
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
  const musik::TermMatcher every("19,90");
  Run(
      state, [&] { return musik::FindNextWholeCardMatch(db, last, 0, term); },
      [&] {
        const auto test = [&](const musik::ScanItem& item) { return musik::CardContainsTerm(item.card(), every); };
        return CountHits(db, last, {.cards = true}, test);
      });
}
BENCHMARK(BM_WholeCardSearch)->Apply(Arguments)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ForEachCard)->ArgsProduct({{20000, 200000}, {0, 1}})->Unit(benchmark::kMillisecond);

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

// The reference: the files a search reads, read front to back with read() in blocks of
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
