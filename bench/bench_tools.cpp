// The command-line tools on generated collections, with the files in the page cache: the check
// of 200,000 cards, the import of 100,000 rows into a new database (parsing, the merge, the
// one change with its flushes to disk), the UTF-8 export of 200,000 cards for other programs,
// and the whole process "musik import" of 100,000 to 1,000,000 rows against the whole process
// "musik export" of the same cards (goal: at most 4 times), in title order and shuffled.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "collection.h"
#include "export/export_writer.h"
#include "store/index.h"
#include "tools/card_import.h"
#include "tools/database_check.h"
#include "tools/utf8_export.h"

namespace {

void BM_CheckDatabase(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const musik::Diagnosis diagnosis = musik::DiagnoseDatabase(db);
    if (!diagnosis.problems.empty()) state.SkipWithError("the generated collection is not clean");
    benchmark::DoNotOptimize(diagnosis);
  }
}
BENCHMARK(BM_CheckDatabase)->Arg(200000)->Unit(benchmark::kMillisecond);

// The export of a collection of that many cards as the input.
std::string ImportInput(int rows) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(rows);
  const std::string input = db.mus + ".import.asc";
  if (!std::filesystem::exists(input)) musik::ExportDatabase(db, input, {';', true});
  return input;
}

void BM_ImportRows(benchmark::State& state) {
  const std::string input = ImportInput(static_cast<int>(state.range(0)));
  const std::string mus = std::filesystem::path(input).parent_path() / "import-ziel.MUS";
  const musik::CardDatabase target = musik::DatabasePathsFor(mus);
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& path : {target.mus, target.idx, target.tag, target.dat}) std::filesystem::remove(path);
    state.ResumeTiming();
    musik::ImportCards(target, musik::ReadImportFile(input).cards);
  }
  for (const std::string& path : {target.mus, target.idx, target.tag, target.dat}) std::filesystem::remove(path);
}
BENCHMARK(BM_ImportRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The UTF-8 export beside the dialog's export of the same cards in the same variant (goal: at
// most 2 times): the medians of rounds of the two taken in turn, so that a change in the load
// of the machine meets both alike; thread CPU time and wall time, which includes the flush.
void BM_ExportUtf8(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(static_cast<int>(state.range(0)));
  const musik::ExportFormat format{static_cast<char>(state.range(1)), state.range(2) != 0};
  const std::string out = db.mus + ".utf8.csv";
  const std::string dialog = db.mus + ".dialog.asc";
  for (auto _ : state) musik::ExportDatabaseAsUtf8(db, out, format);

  struct Took {
    double cpu = 0, wall = 0;
  };
  const auto time = [](const auto& run) {
    const auto now = [](clockid_t clock) {
      timespec t{};
      clock_gettime(clock, &t);
      return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double cpu = now(CLOCK_THREAD_CPUTIME_ID);
    const double wall = now(CLOCK_MONOTONIC);
    run();
    return Took{now(CLOCK_THREAD_CPUTIME_ID) - cpu, now(CLOCK_MONOTONIC) - wall};
  };
  constexpr int kRounds = 9;
  std::vector<Took> utf8, cp1252;
  for (int r = 0; r < kRounds; ++r) {
    utf8.push_back(time([&] { musik::ExportDatabaseAsUtf8(db, out, format); }));
    cp1252.push_back(time([&] { musik::ExportDatabase(db, dialog, format); }));
  }
  const auto median = [](std::vector<Took> t, double Took::*of) {
    std::sort(t.begin(), t.end(), [of](const Took& a, const Took& b) { return a.*of < b.*of; });
    return t[t.size() / 2].*of;
  };
  state.counters["utf8_ms"] = median(utf8, &Took::cpu);
  state.counters["cp1252_ms"] = median(cp1252, &Took::cpu);
  state.counters["x_cp1252"] = median(utf8, &Took::cpu) / median(cp1252, &Took::cpu);
  state.counters["utf8_wall_ms"] = median(utf8, &Took::wall);
  state.counters["cp1252_wall_ms"] = median(cp1252, &Took::wall);
  state.counters["x_cp1252_wall"] = median(utf8, &Took::wall) / median(cp1252, &Took::wall);
  std::filesystem::remove(out);
  std::filesystem::remove(dialog);
}
// Arguments: the card count, the separator and whether the fields are quoted.
BENCHMARK(BM_ExportUtf8)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int cards : musik::bench::CardCounts()) b->Args({cards, ',', 1})->Args({cards, ',', 0});
    })
    ->Unit(benchmark::kMillisecond);

// The program beside the benchmarks' folder (build/musik for build/bench/bench_tools).
std::string Program() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "musik").string();
}

// The seconds a run of the program with the arguments takes, its output discarded.
double TimedRun(const std::vector<std::string>& args) {
  const std::string program = Program();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A collection of `rows` cards with every exported field filled (umlauts and a comma in the
// price), made once under the benchmark folder by the import itself; its track lists are
// empty, which the export does not read.
musik::CardDatabase RowsCollection(int rows) {
  const char* env = std::getenv("MUSIK_BENCH_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(env && *env ? env : "/tmp/musik-bench") / ("rows" + std::to_string(rows));
  const musik::CardDatabase db = musik::DatabasePathsFor((dir / "quelle.MUS").string());
  if (std::filesystem::exists(db.tag) && musik::ReadLastIndex(db) == rows - 1) return db;
  std::filesystem::create_directories(dir);
  for (const std::string& path : {db.mus, db.idx, db.tag, db.dat}) std::filesystem::remove(path);
  static const char* const kWords[] = {"Sonate", "Blues", "\xC4rger", "Abend", "Nacht", "Sommer", "Lieder",
                                       "Konzert", "Rock", "Balladen", "Live", "Gold", "S\xFC\xDF", "Tango"};
  std::vector<musik::ImportedCard> cards(static_cast<std::size_t>(rows));
  uint32_t seed = 4711;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (musik::ImportedCard& c : cards) {
    c.card[musik::CardField::Titel] = std::string(kWords[next() % 14]) + " " + kWords[next() % 14] + " " +
                                      std::to_string(next() % 10000000);
    c.card[musik::CardField::Herausgeber] = std::string(kWords[next() % 14]) + " Records";
    c.card[musik::CardField::Klassifizierung] = kWords[next() % 14];
    c.card[musik::CardField::Bewertung] = "gut";
    c.card[musik::CardField::Jahr] = std::to_string(1950 + next() % 70);
    c.card[musik::CardField::Art] = "CD";
    c.card[musik::CardField::Preis] = "19,90";
    c.card[musik::CardField::Gesamtdauer] = "45:00";
  }
  musik::ImportCards(db, cards);
  return db;
}

// The lines after the header in an order that is not the title order (shuffled with a fixed
// seed), as the files of other programs come.
void ShuffleRows(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header;
  std::getline(in, header);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  std::mt19937 random(4711);
  std::shuffle(lines.begin(), lines.end(), random);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << header << '\n';
  for (const std::string& line : lines) out << line << '\n';
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both commands as a user runs them, with the files in the page cache: the export of the
// collection to a file, then the import of that file into a new database; with range(1) 0
// the exported rows are shuffled first (not timed), so the import has to sort them. The
// ratio is the median of the rounds' import / export.
void BM_ImportAgainstExport(benchmark::State& state) {
  const musik::CardDatabase source = RowsCollection(static_cast<int>(state.range(0)));
  const bool in_title_order = state.range(1) != 0;
  const std::string input = source.mus + ".asc";
  const musik::CardDatabase target =
      musik::DatabasePathsFor((std::filesystem::path(input).parent_path() / "ziel.MUS").string());
  std::vector<double> exports;
  std::vector<double> imports;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double exported = TimedRun({"export", source.mus, "-o", input});
    if (!in_title_order) ShuffleRows(input);
    for (const std::string& path : {target.mus, target.idx, target.tag, target.dat}) std::filesystem::remove(path);
    const double imported = TimedRun({"import", input, target.mus});
    if (exported < 0 || imported < 0) {
      state.SkipWithError("a command failed");
      break;
    }
    state.SetIterationTime(imported);
    exports.push_back(exported);
    imports.push_back(imported);
    ratios.push_back(imported / exported);
  }
  for (const std::string& path : {target.mus, target.idx, target.tag, target.dat}) std::filesystem::remove(path);
  if (ratios.empty()) return;
  state.counters["export_s"] = Median(exports);
  state.counters["import_s"] = Median(imports);
  state.counters["import_to_export"] = Median(ratios);
}
BENCHMARK(BM_ImportAgainstExport)
    ->ArgNames({"rows", "in_title_order"})
    ->ArgsProduct({{100000, 200000, musik::bench::CardsOr(1000000)}, {1, 0}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
