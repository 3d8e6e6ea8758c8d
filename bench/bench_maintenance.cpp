// Deleting a card with its safety copy and restoring it, at each card count of CardCounts(),
// beside their write floors (floor_write.h): the bytes each writes, flushed with the fewest
// flushes that keep the change whole across a crash; and the file info, on 200,000 cards.
// The deletion and the restore report their fsync calls per change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "collection.h"
#include "floor_write.h"
#include "maintenance/card_maintenance.h"
#include "store/card_database.h"
#include "store/store_change.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCards = 200000;
// The bytes of a deletion's or a restore's journal (its undo notes with the files' paths).
constexpr std::size_t kJournalBytes = 1024;

// A private copy of a shared collection, made once per run and removed at its end, with its
// own folder as the working directory for the safety copy (entered by each benchmark), so
// that deleting and restoring change neither the collection other benchmarks reuse nor the
// caller's folder. It is held open as the window holds its database.
class MaintenanceScratch {
 public:
  explicit MaintenanceScratch(int cards) {
    const musik::CardDatabase source = musik::bench::EnsureCollection(cards);
    dir_ = fs::path(source.mus).parent_path().parent_path() /
           ("maintenance-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(cards));
    fs::create_directories(dir_);
    db_ = musik::DatabasePathsFor((dir_ / "bench.MUS").string());
    const std::pair<const std::string*, const std::string*> files[] = {
        {&source.mus, &db_.mus}, {&source.idx, &db_.idx}, {&source.tag, &db_.tag}, {&source.dat, &db_.dat}};
    for (const auto& [from, to] : files) fs::copy_file(*from, *to, fs::copy_options::overwrite_existing);
    old_cwd_ = fs::current_path();
    Enter();
    lock_ = std::make_unique<musik::DatabaseLock>(db_);
  }
  ~MaintenanceScratch() {
    lock_.reset();
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    fs::remove_all(dir_, ec);
  }
  const musik::CardDatabase& db() const { return db_; }
  void Enter() const { fs::current_path(dir_); }
  std::string floor_folder() const { return (dir_ / "write-floor").string(); }

 private:
  fs::path dir_;
  fs::path old_cwd_;
  musik::CardDatabase db_;
  std::unique_ptr<musik::DatabaseLock> lock_;
};

const MaintenanceScratch& Scratch(int cards) {
  static std::map<int, std::unique_ptr<MaintenanceScratch>> copies;
  auto& copy = copies[cards];
  if (!copy) copy = std::make_unique<MaintenanceScratch>(cards);
  copy->Enter();
  return *copy;
}

void AtCardCounts(benchmark::internal::Benchmark* b) {
  for (const int cards : musik::bench::CardCounts()) b->Arg(cards);
}

// The flush calls of the timed changes, per change.
class FlushTally {
 public:
  void Start() { start_ = musik::bench::CountedFlushCalls(); }
  void Stop() {
    const musik::bench::FlushCalls now = musik::bench::CountedFlushCalls();
    fsyncs_ += now.fsyncs - start_.fsyncs;
    range_syncs_ += now.range_syncs - start_.range_syncs;
    ++changes_;
  }
  void Report(benchmark::State& state) const {
    if (changes_ == 0) return;
    state.counters["fsyncs"] = static_cast<double>(fsyncs_) / static_cast<double>(changes_);
    state.counters["range_syncs"] = static_cast<double>(range_syncs_) / static_cast<double>(changes_);
  }

 private:
  musik::bench::FlushCalls start_;
  int64_t fsyncs_ = 0;
  int64_t range_syncs_ = 0;
  int64_t changes_ = 0;
};

// A card in the middle of the index, deleted with its safety copy (the restore that puts it
// back again is not timed). Argument: the card count.
void BM_DeleteWithSafetyCopy(benchmark::State& state) {
  const auto cards = static_cast<int32_t>(state.range(0));
  const musik::CardDatabase& db = Scratch(cards).db();
  FlushTally tally;
  for (auto _ : state) {
    tally.Start();
    benchmark::DoNotOptimize(musik::DeleteCardAt(db, cards / 2, true));
    tally.Stop();
    state.PauseTiming();
    musik::RestoreSafetyCopy(db);
    state.ResumeTiming();
  }
  tally.Report(state);
}
BENCHMARK(BM_DeleteWithSafetyCopy)->Apply(AtCardCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The restore of that card (the deletion before it is not timed).
void BM_RestoreSafetyCopy(benchmark::State& state) {
  const auto cards = static_cast<int32_t>(state.range(0));
  const musik::CardDatabase& db = Scratch(cards).db();
  FlushTally tally;
  for (auto _ : state) {
    state.PauseTiming();
    musik::DeleteCardAt(db, cards / 2, true);
    state.ResumeTiming();
    tally.Start();
    benchmark::DoNotOptimize(musik::RestoreSafetyCopy(db));
    tally.Stop();
  }
  tally.Report(state);
}
BENCHMARK(BM_RestoreSafetyCopy)->Apply(AtCardCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

using Step = musik::bench::FloorStep;

// The four files of the safety copy, written anew (a deletion) or erased (a restore).
std::vector<Step> SafetyCopySteps(Step::Kind kind) {
  std::vector<Step> steps;
  for (const auto& [name, size] : {std::pair{"sicher.id$", musik::IndexEntry::kSize},
                                   std::pair{"sicher.ta$", musik::kLastIndexSize},
                                   std::pair{"sicher.mu$", musik::CardRecord::kSize},
                                   std::pair{"sicher.da$", musik::TrackListRecord::kSize}}) {
    steps.push_back({.kind = kind, .name = name, .bytes = std::vector<uint8_t>(size, 5)});
  }
  return steps;
}

std::size_t IndexBytes(const musik::CardDatabase& db) { return static_cast<std::size_t>(fs::file_size(db.idx)); }

// The deletion's floor: the safety copy's four files written anew and claimed, the index
// without the entry written into its spare, LastIndex. Argument: the card count.
void BM_FloorDelete(benchmark::State& state) {
  const MaintenanceScratch& scratch = Scratch(static_cast<int>(state.range(0)));
  std::vector<Step> steps = SafetyCopySteps(Step::Kind::kReplace);
  steps.push_back({.kind = Step::Kind::kReplace,
                   .name = "f.IDX",
                   .bytes = std::vector<uint8_t>(IndexBytes(scratch.db()) - musik::IndexEntry::kSize, 1),
                   .spare = true});
  steps.push_back({.kind = Step::Kind::kRecord, .name = "f.TAG", .bytes = std::vector<uint8_t>(4, 4)});
  musik::bench::WriteFloor floor(scratch.floor_folder(), std::move(steps), kJournalBytes, true);
  for (auto _ : state) {
    floor.Run();
    state.PauseTiming();
    floor.Reset();  // as the restore between the deletions erases the safety copy
    state.ResumeTiming();
  }
  state.counters["fsyncs"] = floor.file_flushes() + floor.folder_flushes();
}
BENCHMARK(BM_FloorDelete)->Apply(AtCardCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The restore's floor: the card and the track list appended, the index with the entry written
// into its spare, LastIndex, the safety copy's four files claimed and erased.
void BM_FloorRestore(benchmark::State& state) {
  const MaintenanceScratch& scratch = Scratch(static_cast<int>(state.range(0)));
  std::vector<Step> steps = {
      {.kind = Step::Kind::kRecord, .name = "f.MUS", .bytes = std::vector<uint8_t>(musik::CardRecord::kSize, 2),
       .append = true},
      {.kind = Step::Kind::kRecord, .name = "f.DAT", .bytes = std::vector<uint8_t>(musik::TrackListRecord::kSize, 3),
       .append = true},
      {.kind = Step::Kind::kReplace, .name = "f.IDX", .bytes = std::vector<uint8_t>(IndexBytes(scratch.db()), 1),
       .spare = true},
      {.kind = Step::Kind::kRecord, .name = "f.TAG", .bytes = std::vector<uint8_t>(4, 4)}};
  for (Step& s : SafetyCopySteps(Step::Kind::kRemove)) steps.push_back(std::move(s));
  musik::bench::WriteFloor floor(scratch.floor_folder(), std::move(steps), kJournalBytes, true);
  for (auto _ : state) {
    state.PauseTiming();
    floor.Reset();  // the safety copy a deletion left
    state.ResumeTiming();
    floor.Run();
  }
  state.counters["fsyncs"] = floor.file_flushes() + floor.folder_flushes();
}
BENCHMARK(BM_FloorRestore)->Apply(AtCardCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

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
