// The delimited export of all cards of the collections of CardCounts, with the files in the
// page cache: time, and the memory the export needs at its peak. Its floor is the read of the
// index and the cards (BM_Floor, floor.h) plus the minimal write of the export file's bytes
// (WriteFloor); the export reports its time as a ratio to both, measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "collection.h"
#include "floor.h"
#include "export/export_writer.h"
#include "store/record_file.h"

// Heap use of the process, counted at every allocation of operator new: the export builds no
// list of cards. Its lines in record order lie in a block of their own (TextRuns, mapped
// when large), which shows in peak_rss_MB: about the size of the export file.
namespace {
std::atomic<std::size_t> g_heap{0};
std::atomic<std::size_t> g_heap_peak{0};
}  // namespace

// The replaced global allocation functions pair malloc with free, which GCC cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now = g_heap.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_heap.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

const musik::CardDatabase& Collection(int cards) { return musik::bench::SharedCollection(cards); }

// A line of /proc/self/status in kB ("VmHWM", "VmRSS", "RssAnon", "RssFile").
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The least an export of `bytes` must write: the bytes, prepared in memory, written with large
// writes into a new file beside `target`, flushed to disk and renamed over the target, whose
// folder is then flushed, as replacing a file safely needs.
void WriteFloor(const std::string& target, const std::string& bytes) {
  const auto fail = [] {
    std::perror("write floor");
    std::abort();
  };
  std::string temp = target + ".floor-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail();
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) fail();
    at += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) fail();
  musik::SyncFolderOf(target);
}

// The thread's CPU time and the wall time of one call of `run`, in ms, as the benchmark
// measures them.
struct Took {
  double cpu = 0;
  double wall = 0;
};
template <class Run>
Took Time(const Run& run) {
  const auto now = [](clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  const double cpu = now(CLOCK_THREAD_CPUTIME_ID);
  const double wall = now(CLOCK_MONOTONIC);
  run();
  return {now(CLOCK_THREAD_CPUTIME_ID) - cpu, now(CLOCK_MONOTONIC) - wall};
}

// The medians of five rounds of the export, the read floor and the write floor, taken in
// turn, so that a change in the load of the machine meets all three alike.
struct Ratios {
  Took export_, read, write;
};
Ratios MeasureAgainstFloor(const musik::CardDatabase& db, const std::string& target, musik::ExportFormat format) {
  std::ifstream in(target, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string floor_target = target + ".floor";
  constexpr int kRounds = 5;
  std::array<Took, kRounds> export_, read, write;
  for (int r = 0; r < kRounds; ++r) {
    export_[r] = Time([&] { musik::ExportDatabase(db, target, format); });
    read[r] = Time([&] { benchmark::DoNotOptimize(musik::bench::ReadFloor(db, musik::bench::FloorBytes::kCards).sum); });
    write[r] = Time([&] { WriteFloor(floor_target, bytes); });
  }
  std::filesystem::remove(floor_target);
  const auto median = [](std::array<Took, kRounds> t) {
    Took m;
    std::sort(t.begin(), t.end(), [](const Took& a, const Took& b) { return a.cpu < b.cpu; });
    m.cpu = t[kRounds / 2].cpu;
    std::sort(t.begin(), t.end(), [](const Took& a, const Took& b) { return a.wall < b.wall; });
    m.wall = t[kRounds / 2].wall;
    return m;
  };
  return {median(export_), median(read), median(write)};
}

void BM_ExportAllCards(benchmark::State& state) {
  const auto& db = Collection(static_cast<int>(state.range(0)));
  const std::string target =
      (std::filesystem::temp_directory_path() / ("musik-export-" + std::to_string(getpid()) + ".ASC")).string();
  const musik::ExportFormat format{static_cast<char>(state.range(1)), state.range(2) != 0};

  // One run outside the timing warms the cache and measures the memory.
  musik::ExportDatabase(db, target, format);
  const long rss_before = StatusKb("VmRSS");
  const long anon_before = StatusKb("RssAnon");
  ResetPeakRss();
  g_heap_peak = g_heap.load();
  const std::size_t heap_before = g_heap.load();
  musik::ExportDatabase(db, target, format);
  const long peak_rss = StatusKb("VmHWM") - rss_before;
  const std::size_t peak_heap = g_heap_peak.load() - heap_before;
  const long anon_after = StatusKb("RssAnon") - anon_before;

  for (auto _ : state) musik::ExportDatabase(db, target, format);

  const Ratios floor = MeasureAgainstFloor(db, target, format);
  state.counters["floor_read_ms"] = floor.read.cpu;
  state.counters["floor_write_ms"] = floor.write.cpu;
  state.counters["floor_write_wall_ms"] = floor.write.wall;
  // CPU time, as the benchmark's own figure, to the read floor and to read and write.
  state.counters["x_read"] = floor.export_.cpu / floor.read.cpu;
  state.counters["x_floor"] = floor.export_.cpu / (floor.read.cpu + floor.write.cpu);
  state.counters["x_floor_wall"] = floor.export_.wall / (floor.read.wall + floor.write.wall);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(target)) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peak_heap) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss) / 1e3;  // includes mapped card pages
  state.counters["anon_growth_MB"] = static_cast<double>(anon_after) / 1e3;
  std::filesystem::remove(target);
}
// Arguments: the card count, the separator and whether the fields are quoted.
BENCHMARK(BM_ExportAllCards)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Args({cards, '\t', 0})->Args({cards, ';', 1});
    })
    ->Unit(benchmark::kMillisecond);

// The floor at each card count: the index and the cards read once front to back and summed
// in place (floor.h). Reading only the cache lines of the listed fields is slower than reading
// every byte, so all of them are the floor.
const bool kFloorRegistered = musik::bench::RegisterFloorAtCardCounts(musik::bench::FloorBytes::kCards);

}  // namespace
