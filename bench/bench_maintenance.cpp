// Deleting a card with its safety copy, restoring it, and the file info, on 200,000 cards.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "collection.h"
#include "maintenance/card_maintenance.h"
#include "store/card_database.h"
#include "store/store_change.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCards = 200000;

// A private copy of the shared collection, made once per run and removed at its end, with
// its own working directory for the safety copy, so that deleting and restoring change
// neither the collection other benchmarks reuse nor the caller's folder. It is held open as
// the window holds its database.
class MaintenanceScratch {
 public:
  MaintenanceScratch() {
    const musik::CardDatabase source = musik::bench::EnsureCollection(kCards);
    dir_ = fs::path(source.mus).parent_path().parent_path() / ("maintenance-scratch-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    db_ = musik::DatabasePathsFor((dir_ / "bench.MUS").string());
    const std::pair<const std::string*, const std::string*> files[] = {
        {&source.mus, &db_.mus}, {&source.idx, &db_.idx}, {&source.tag, &db_.tag}, {&source.dat, &db_.dat}};
    for (const auto& [from, to] : files) fs::copy_file(*from, *to, fs::copy_options::overwrite_existing);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    lock_ = std::make_unique<musik::DatabaseLock>(db_);
  }
  ~MaintenanceScratch() {
    lock_.reset();
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    fs::remove_all(dir_, ec);
  }
  const musik::CardDatabase& db() const { return db_; }

 private:
  fs::path dir_;
  fs::path old_cwd_;
  musik::CardDatabase db_;
  std::unique_ptr<musik::DatabaseLock> lock_;
};

const musik::CardDatabase& Scratch() {
  static MaintenanceScratch scratch;
  return scratch.db();
}

// A card in the middle of the index, deleted with its safety copy (the restore that puts it
// back again is not timed).
void BM_DeleteWithSafetyCopy(benchmark::State& state) {
  const musik::CardDatabase& db = Scratch();
  for (auto _ : state) {
    benchmark::DoNotOptimize(musik::DeleteCardAt(db, kCards / 2, true));
    state.PauseTiming();
    musik::RestoreSafetyCopy(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteWithSafetyCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The restore of that card (the deletion before it is not timed).
void BM_RestoreSafetyCopy(benchmark::State& state) {
  const musik::CardDatabase& db = Scratch();
  for (auto _ : state) {
    state.PauseTiming();
    musik::DeleteCardAt(db, kCards / 2, true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(musik::RestoreSafetyCopy(db));
  }
}
BENCHMARK(BM_RestoreSafetyCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// "&Info...": LastIndex and the marked cards counted over the whole collection.
void BM_FileInfo(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(kCards);
  for (auto _ : state) {
    const int32_t last_index = musik::ReadLastIndex(db);
    benchmark::DoNotOptimize(musik::CountMarkedCards(db, last_index));
  }
}
BENCHMARK(BM_FileInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
