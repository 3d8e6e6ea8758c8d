// The delimited export of all cards of the collections of CardCounts, with the files in the
// page cache: time, and the memory the export needs at its peak.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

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
