// Saving a new card into a collection of 200,000 cards, and the index walks it is made of.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "cards/card_save.h"
#include "collection.h"
#include "store/index.h"

namespace {

constexpr int kCards = 200000;

// A private copy of the shared collection, made once per run, so that saving does not grow
// the collection other benchmarks reuse. Removed when the run ends.
class ScratchCopy {
 public:
  ScratchCopy() {
    const musik::CardDatabase source = musik::bench::EnsureCollection(kCards);
    dir_ = std::filesystem::path(source.mus).parent_path().parent_path() /
           ("save-scratch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    db_ = musik::DatabasePathsFor((dir_ / "bench.MUS").string());
    for (const auto& [from, to] : {std::pair{source.mus, db_.mus}, std::pair{source.idx, db_.idx},
                                   std::pair{source.tag, db_.tag}, std::pair{source.dat, db_.dat}}) {
      std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
  }
  ~ScratchCopy() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const musik::CardDatabase& db() const { return db_; }

 private:
  std::filesystem::path dir_;
  musik::CardDatabase db_;
};

const musik::CardDatabase& Scratch() {
  static ScratchCopy copy;
  return copy.db();
}

void BM_StoreNewCard(benchmark::State& state) {
  const musik::CardDatabase& db = Scratch();
  static const char* const kWords[] = {"Abend", "Blues", "Jazz", "Nacht", "Rock", "Sonate", "Tango"};
  std::array<std::string, musik::kCardFieldCount> fields{"", "Tonhaus", "Jazz", "gut", "1999", "CD", "19,90",
                                                          "45:00", "neu"};
  unsigned counter = 0;
  for (auto _ : state) {
    char title[64];
    std::snprintf(title, sizeof title, "%s Neu %07u", kWords[counter % 7], (counter * 7919u) % 10000000u);
    ++counter;
    fields[0] = title;
    benchmark::DoNotOptimize(musik::StoreNewCard(db, fields));
  }
  state.counters["cards"] = static_cast<double>(musik::ReadLastIndex(db) + 1);
}
BENCHMARK(BM_StoreNewCard)->Unit(benchmark::kMillisecond)->UseRealTime();

// The position of a key after every title (the whole index is walked) and in the middle.
void BM_FindInsertPosition(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(kCards);
  const std::string key = state.range(0) == 0 ? "Zz" : "Konzert";
  for (auto _ : state) benchmark::DoNotOptimize(musik::FindInsertPosition(db, key));
}
BENCHMARK(BM_FindInsertPosition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NextFreeRecordNumber(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(kCards);
  for (auto _ : state) benchmark::DoNotOptimize(musik::NextFreeRecordNumber(db));
}
BENCHMARK(BM_NextFreeRecordNumber)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
