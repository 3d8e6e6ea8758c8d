// Saving a new card into the collections of CardCounts, and the index walks it is made of
// (at 200,000 cards). BM_FloorSaveCard is the save's floor (floor_write.h): the bytes a save
// writes (the journal, the new index into its spare, the card and the track list appended,
// LastIndex), flushed with the fewest flushes that keep the change whole across a crash.
// BM_FloorSaveIndex is the new index's bytes alone, written into a file of their size whose
// blocks are allocated and flushed once. Each reports its fsync calls per save.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "cards/card_save.h"
#include "collection.h"
#include "floor_write.h"
#include "store/index.h"
#include "store/store_change.h"

namespace {

constexpr int kCards = 200000;
// The bytes of a new card's journal (its undo notes with the files' paths).
constexpr std::size_t kJournalBytes = 512;

// A private copy of a shared collection, made once per run, so that saving does not grow
// the collection other benchmarks reuse. Removed when the run ends. The track lists are a
// file of the same size without data (a save only appends to it), so that the copy of a
// large collection is quick. It is held open as the window holds its database.
class ScratchCopy {
 public:
  explicit ScratchCopy(int cards) {
    const musik::CardDatabase source = musik::bench::EnsureCollection(cards);
    dir_ = std::filesystem::path(source.mus).parent_path().parent_path() /
           ("save-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(cards));
    std::filesystem::create_directories(dir_);
    db_ = musik::DatabasePathsFor((dir_ / "bench.MUS").string());
    for (const auto& [from, to] :
         {std::pair{source.mus, db_.mus}, std::pair{source.idx, db_.idx}, std::pair{source.tag, db_.tag}}) {
      std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(db_.dat);
    std::ofstream(db_.dat).close();
    std::filesystem::resize_file(db_.dat, std::filesystem::file_size(source.dat));
    lock_ = std::make_unique<musik::DatabaseLock>(db_);
  }
  ~ScratchCopy() {
    lock_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const musik::CardDatabase& db() const { return db_; }

 private:
  std::filesystem::path dir_;
  musik::CardDatabase db_;
  std::unique_ptr<musik::DatabaseLock> lock_;
};

const musik::CardDatabase& Scratch(int cards) {
  static std::map<int, std::unique_ptr<ScratchCopy>> copies;
  auto& copy = copies[cards];
  if (!copy) copy = std::make_unique<ScratchCopy>(cards);
  return copy->db();
}

// Argument: the card count of the collection.
void BM_StoreNewCard(benchmark::State& state) {
  const musik::CardDatabase& db = Scratch(static_cast<int>(state.range(0)));
  static const char* const kWords[] = {"Abend", "Blues", "Jazz", "Nacht", "Rock", "Sonate", "Tango"};
  std::array<std::string, musik::kCardFieldCount> fields{"", "Tonhaus", "Jazz", "gut", "1999", "CD", "19,90",
                                                          "45:00", "neu"};
  unsigned counter = 0;
  const musik::bench::FlushCalls before = musik::bench::CountedFlushCalls();
  for (auto _ : state) {
    char title[64];
    std::snprintf(title, sizeof title, "%s Neu %07u", kWords[counter % 7], (counter * 7919u) % 10000000u);
    ++counter;
    fields[0] = title;
    benchmark::DoNotOptimize(musik::StoreNewCard(db, fields));
  }
  const musik::bench::FlushCalls after = musik::bench::CountedFlushCalls();
  state.counters["cards"] = static_cast<double>(musik::ReadLastIndex(db) + 1);
  const auto per_save = [&](int64_t calls) { return static_cast<double>(calls) / static_cast<double>(counter); };
  state.counters["fsyncs"] = per_save(after.fsyncs - before.fsyncs);
  state.counters["range_syncs"] = per_save(after.range_syncs - before.range_syncs);
}
BENCHMARK(BM_StoreNewCard)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Arg(cards);
    })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the card count of the collection whose index is written.
void BM_FloorSaveIndex(benchmark::State& state) {
  const musik::CardDatabase& db = Scratch(static_cast<int>(state.range(0)));
  const std::string path = db.idx + ".floor";
  std::vector<uint8_t> bytes(static_cast<std::size_t>(std::filesystem::file_size(db.idx)) + musik::IndexEntry::kSize, 1);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    state.SkipWithError("floor file");
    return;
  }
  for (auto _ : state) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::fsync(fd);
  }
  ::close(fd);
  std::filesystem::remove(path);
}
BENCHMARK(BM_FloorSaveIndex)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Arg(cards);
    })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the card count of the collection whose save is the floor's model.
void BM_FloorSaveCard(benchmark::State& state) {
  const musik::CardDatabase& db = Scratch(static_cast<int>(state.range(0)));
  using Step = musik::bench::FloorStep;
  const auto index_bytes = static_cast<std::size_t>(std::filesystem::file_size(db.idx)) + musik::IndexEntry::kSize;
  musik::bench::WriteFloor floor(
      (std::filesystem::path(db.mus).parent_path() / "write-floor").string(),
      {{.kind = Step::Kind::kReplace, .name = "f.IDX", .bytes = std::vector<uint8_t>(index_bytes, 1), .spare = true},
       {.kind = Step::Kind::kRecord, .name = "f.MUS", .bytes = std::vector<uint8_t>(musik::CardRecord::kSize, 2),
        .append = true},
       {.kind = Step::Kind::kRecord, .name = "f.DAT",
        .bytes = std::vector<uint8_t>(musik::TrackListRecord::kSize, 3), .append = true},
       {.kind = Step::Kind::kRecord, .name = "f.TAG", .bytes = std::vector<uint8_t>(musik::kLastIndexSize, 4)}},
      kJournalBytes, false);
  for (auto _ : state) floor.Run();
  state.counters["fsyncs"] = floor.file_flushes() + floor.folder_flushes();
}
BENCHMARK(BM_FloorSaveCard)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Arg(cards);
    })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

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
