// Marking and the marked set on a collection of 200,000 cards, with the files in the page
// cache (each benchmark runs its operation once before it is timed). The operations that write
// run on a copy of the collection's .MUS, .IDX and .TAG files beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "collection.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/record_file.h"

namespace {

namespace fs = std::filesystem;

const musik::CardDatabase& Collection() {
  static const musik::CardDatabase db = musik::bench::EnsureCollection(200000);
  return db;
}

// A copy of the collection for writing; the .DAT file, which these operations only read or
// leave alone, is a link to the collection's.
musik::CardDatabase WritableCopy(const char* name) {
  const musik::CardDatabase& source = Collection();
  const fs::path dir = fs::path(source.mus).parent_path() / name;
  fs::create_directories(dir);
  const musik::CardDatabase copy = musik::DatabasePathsFor((dir / "bench.MUS").string());
  fs::copy_file(source.mus, copy.mus, fs::copy_options::overwrite_existing);
  fs::copy_file(source.idx, copy.idx, fs::copy_options::overwrite_existing);
  fs::copy_file(source.tag, copy.tag, fs::copy_options::overwrite_existing);
  fs::remove(copy.dat);
  fs::create_symlink(source.dat, copy.dat);
  return copy;
}

std::vector<uint8_t> ReadWhole(const std::string& path, std::size_t record_size) {
  musik::RecordFile file(path, record_size, musik::RecordFile::Mode::Read);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(file.RecordCount()) * record_size);
  file.ReadBlock(0, bytes.size() / record_size, bytes);
  return bytes;
}

void WriteWhole(const std::string& path, std::size_t record_size, const std::vector<uint8_t>& bytes) {
  musik::RecordFile file(path, record_size, musik::RecordFile::Mode::Create);
  file.WriteBlock(0, bytes.size() / record_size, bytes);
  file.Close();
}

void BM_SetAllMarksInvert(benchmark::State& state) {
  const musik::CardDatabase db = WritableCopy("marking-invert");
  const int32_t last = musik::ReadLastIndex(db);
  musik::SetAllMarks(db, last, musik::MarkChange::kInvert);
  for (auto _ : state) musik::SetAllMarks(db, last, musik::MarkChange::kInvert);
}
BENCHMARK(BM_SetAllMarksInvert)->Unit(benchmark::kMillisecond);

void BM_MarkByFieldNoHit(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{"zzzqqq", "UND", ""};
  const auto which = static_cast<musik::SearchedText>(state.range(0));
  if (musik::MarkByField(db, last, which, terms) != 0) state.SkipWithError("a card was marked");
  for (auto _ : state) benchmark::DoNotOptimize(musik::MarkByField(db, last, which, terms));
}
BENCHMARK(BM_MarkByFieldNoHit)
    ->Arg(static_cast<int>(musik::SearchedText::kKey))
    ->Arg(static_cast<int>(musik::SearchedText::kBemerkung))
    ->Unit(benchmark::kMillisecond);

void BM_MarkByTrackListNoHit(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  if (musik::MarkByTrackList(db, last, "zzzqqq") != 0) state.SkipWithError("a card was marked");
  for (auto _ : state) benchmark::DoNotOptimize(musik::MarkByTrackList(db, last, "zzzqqq"));
}
BENCHMARK(BM_MarkByTrackListNoHit)->Unit(benchmark::kMillisecond);

// From the first card forward and from the last card backward, with no card marked.
void BM_GoToMarkedNoneMarked(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  const bool forward = state.range(0) != 0;
  const int32_t from = forward ? 0 : last;
  if (musik::FindMarkedCard(db, last, from, forward)) state.SkipWithError("a marked card was found");
  for (auto _ : state) benchmark::DoNotOptimize(musik::FindMarkedCard(db, last, from, forward));
}
BENCHMARK(BM_GoToMarkedNoneMarked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every tenth card in title order marked; each round starts from the full index again.
void BM_DeleteMarkedCardsTenPercent(benchmark::State& state) {
  const musik::CardDatabase db = WritableCopy("marking-delete");
  const std::vector<uint8_t> idx = ReadWhole(db.idx, musik::IndexEntry::kSize);
  const std::vector<uint8_t> tag = ReadWhole(db.tag, musik::kLastIndexSize);
  std::vector<uint8_t> mus = ReadWhole(db.mus, musik::CardRecord::kSize);
  for (std::size_t p = 0; p < idx.size() / musik::IndexEntry::kSize; p += 10) {
    const int32_t record = musik::GetInt32(idx.data() + p * musik::IndexEntry::kSize + musik::IndexEntry::kRecordNumberOffset);
    musik::PutInt16(mus.data() + static_cast<std::size_t>(record) * musik::CardRecord::kSize, musik::kMarked);
  }
  WriteWhole(db.mus, musik::CardRecord::kSize, mus);
  const auto restore = [&] {
    WriteWhole(db.idx, musik::IndexEntry::kSize, idx);
    WriteWhole(db.tag, musik::kLastIndexSize, tag);
  };
  musik::DeleteMarkedCards(db);
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    state.ResumeTiming();
    const int32_t kept = musik::DeleteMarkedCards(db);
    if (kept != 180000) state.SkipWithError("not 10 % deleted");
  }
}
BENCHMARK(BM_DeleteMarkedCardsTenPercent)->Unit(benchmark::kMillisecond);

}  // namespace
