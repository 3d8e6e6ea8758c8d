// Printing all cards of a collection of 200,000 (and, for comparison, of its first 20,000)
// as card blocks without track lists through the Qt back end to a PDF file: time, and the
// peak memory while the job runs. The 20,000 cards are printed also under the progress
// dialog of the print commands, whose cost must stay within a few per cent. The heap (RssAnon) must not grow with the number of cards;
// the mapped card file shows in RssFile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "window/progress_dialog_ui.h"
#include "collection.h"
#include "print/card_printouts.h"
#include "print/printer_ui.h"

namespace {

// A value of /proc/self/status in kB.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.starts_with(prefix)) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return 0;
}

// Samples the resident memory every 10 ms while it lives and keeps the peaks.
class MemorySampler {
 public:
  MemorySampler() : thread_([this] {
      while (!stop_) {
        Sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }) {}
  ~MemorySampler() { Stop(); }
  void Stop() {
    if (stop_.exchange(true)) return;
    thread_.join();
    Sample();
  }
  long peak_anon_kb() const { return peak_anon_; }
  long peak_rss_kb() const { return peak_rss_; }

 private:
  void Sample() {
    peak_anon_ = std::max(peak_anon_.load(), StatusKb("RssAnon"));
    peak_rss_ = std::max(peak_rss_.load(), StatusKb("VmRSS"));
  }
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_anon_{0};
  std::atomic<long> peak_rss_{0};
  std::thread thread_;
};

std::string BenchDir() {
  const char* dir = std::getenv("MUSIK_BENCH_DIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp/musik-bench";
}

void BM_PrintAllCardsToPdf(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const bool with_progress = state.range(1) != 0;
  musik::CardDatabase db = musik::bench::EnsureCollection(200000);
  // A smaller run reads the same files up to a LastIndex of its own.
  const std::string tag = BenchDir() + "/print-" + std::to_string(cards) + ".TAG";
  {
    std::ofstream out(tag, std::ios::binary);
    const int32_t last = cards - 1;
    out.write(reinterpret_cast<const char*>(&last), 4);
  }
  db.tag = tag;
  const std::string pdf = BenchDir() + "/print-bench.pdf";
  QtPrinter printer;
  printer.printer().setOutputFileName(QString::fromStdString(pdf));
  const long anon_before = StatusKb("RssAnon");
  long peak_anon = 0;
  long peak_rss = 0;
  for (auto _ : state) {
    MemorySampler sampler;
    // The dialog appears after half a second and is kept up to date, as in the program.
    std::unique_ptr<ProgressDialog> progress;
    if (with_progress) progress = std::make_unique<ProgressDialog>(nullptr, QStringLiteral("Ausdrucken"), true);
    if (!musik::PrintCards(db, musik::CardFilter::kAll, false, printer.TextDevice(), progress.get())) {
      state.SkipWithError("the PDF could not be opened");
      return;
    }
    sampler.Stop();
    peak_anon = std::max(peak_anon, sampler.peak_anon_kb());
    peak_rss = std::max(peak_rss, sampler.peak_rss_kb());
  }
  state.counters["anon_before_MB"] = static_cast<double>(anon_before) / 1024;
  state.counters["peak_anon_MB"] = static_cast<double>(peak_anon) / 1024;
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss) / 1024;
  state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(pdf)) / (1024 * 1024);
  std::filesystem::remove(pdf);
  std::filesystem::remove(tag);
}
// {cards, with the progress dialog}
BENCHMARK(BM_PrintAllCardsToPdf)
    ->ArgNames({"cards", "progress"})
    // Alternating, so that a change of the machine's load meets both alike.
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({200000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
