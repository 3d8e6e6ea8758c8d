// The command-line tools on generated collections, with the files in the page cache: the check
// of 200,000 cards, and the import of 100,000 rows into a new database (parsing, the merge,
// the one change with its flushes to disk), and the UTF-8 export of 200,000 cards for other
// programs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "collection.h"
#include "export/export_writer.h"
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

void BM_ExportUtf8(benchmark::State& state) {
  const musik::CardDatabase db = musik::bench::EnsureCollection(static_cast<int>(state.range(0)));
  const std::string out = db.mus + ".utf8.csv";
  for (auto _ : state) musik::ExportDatabaseAsUtf8(db, out, {',', true});
  std::filesystem::remove(out);
}
BENCHMARK(BM_ExportUtf8)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
