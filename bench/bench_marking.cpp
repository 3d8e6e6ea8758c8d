// Marking and the marked set on a collection of 200,000 cards ($MUSIK_BENCH_CARDS if set), with the files in the page
// cache (each benchmark runs its operation once before it is timed). The operations that write
// run on a copy of the collection's .MUS, .IDX and .TAG files beside it. Each figure is
// reported as a ratio to BM_Floor (floor.h) of the bytes it reads, or to BM_FloorMarkWrite
// for marking many cards, in the same run. Paging to a rare marked card runs at 20,000 and
// 200,000 cards (and $MUSIK_BENCH_CARDS) beside BM_FloorMarkedRare, its floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "collection.h"
#include "floor.h"
#include "scan/mapped_file.h"
#include "search/duplicate_cards.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/record_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRareFirst = 5000;
constexpr int32_t kRareEvery = 10000;

int Cards() {
  static const int cards = musik::bench::CardsOr(200000);
  return cards;
}

const musik::CardDatabase& Collection() {
  static const musik::CardDatabase db = musik::bench::EnsureCollection(Cards());
  return db;
}

// A copy of a collection for writing, in a folder `name` beside it; the .DAT file, which
// these operations only read or leave alone, is a link to the collection's.
musik::CardDatabase CopyOf(const musik::CardDatabase& source, const char* name) {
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

musik::CardDatabase WritableCopy(const char* name) { return CopyOf(Collection(), name); }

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

// The Bemerkung holds an "o" on about three cards of seven; each round starts with no card marked.
void BM_MarkByFieldManyHits(benchmark::State& state) {
  const musik::CardDatabase db = WritableCopy("marking-many");
  const int32_t last = musik::ReadLastIndex(db);
  const musik::SearchTerms terms{"o", "UND", ""};
  musik::SetAllMarks(db, last, musik::MarkChange::kClear);
  int32_t marked = musik::MarkByField(db, last, musik::SearchedText::kBemerkung, terms);
  for (auto _ : state) {
    state.PauseTiming();
    musik::SetAllMarks(db, last, musik::MarkChange::kClear);
    state.ResumeTiming();
    marked = musik::MarkByField(db, last, musik::SearchedText::kBemerkung, terms);
  }
  state.counters["marked"] = marked;
}
BENCHMARK(BM_MarkByFieldManyHits)->Unit(benchmark::kMillisecond);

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

// The check before deleting or copying the marked cards, with no card marked: its longest run.
void BM_AnyCardToDeleteNoneMarked(benchmark::State& state) {
  const auto& db = Collection();
  if (musik::AnyCardToDelete(db)) state.SkipWithError("a marked card was found");
  for (auto _ : state) benchmark::DoNotOptimize(musik::AnyCardToDelete(db));
}
BENCHMARK(BM_AnyCardToDeleteNoneMarked)->Unit(benchmark::kMillisecond);

// A copy of the collection of `cards` cards with one card in 10,000 marked: those at the
// positions 5,000, 15,000, 25,000 and so on in title order. Made once per process.
const musik::CardDatabase& RareMarkedCopy(int cards) {
  static std::map<int, musik::CardDatabase> copies;
  if (const auto it = copies.find(cards); it != copies.end()) return it->second;
  const musik::CardDatabase copy = CopyOf(musik::bench::SharedCollection(cards), "marking-rare");
  for (int32_t p = kRareFirst; p < cards; p += kRareEvery) musik::SetCardMark(copy, p, musik::kMarked);
  return copies.emplace(cards, copy).first->second;
}

// Next marked from the first card (argument 1: 1) and previous marked from the last card
// (0) with one card in 10,000 marked; BM_FloorMarkedRare is the floor of each.
// The hit: the nearest marked position after 0, or before the last position.
int32_t RareHit(int cards, bool forward) {
  if (forward) return kRareFirst;
  return kRareFirst + (cards - 2 - kRareFirst) / kRareEvery * kRareEvery;
}

void BM_GoToMarkedRare(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const musik::CardDatabase& db = RareMarkedCopy(cards);
  const int32_t last = musik::ReadLastIndex(db);
  const bool forward = state.range(1) != 0;
  const int32_t from = forward ? 0 : last;
  if (musik::FindMarkedCard(db, last, from, forward) != RareHit(cards, forward)) {
    state.SkipWithError("not the marked card expected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(musik::FindMarkedCard(db, last, from, forward));
  state.counters["positions"] = std::abs(RareHit(cards, forward) - from);
}

// The index entries and the flags from the start of the walk to its hit (floor.h).
void BM_FloorMarkedRare(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const musik::CardDatabase& db = RareMarkedCopy(cards);
  const bool forward = state.range(1) != 0;
  const int32_t from = forward ? 0 : musik::ReadLastIndex(db);
  for (auto _ : state) benchmark::DoNotOptimize(musik::bench::ReadFloorOfPositions(db, from, RareHit(cards, forward)).sum);
}

void RareArguments(benchmark::internal::Benchmark* b) {
  for (const int cards : musik::bench::CardCounts()) b->Args({cards, 1})->Args({cards, 0});
}
BENCHMARK(BM_GoToMarkedRare)->Apply(RareArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorMarkedRare)->Apply(RareArguments)->Unit(benchmark::kMicrosecond);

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
    if (kept != Cards() - (Cards() + 9) / 10) state.SkipWithError("not 10 % deleted");
  }
}
BENCHMARK(BM_DeleteMarkedCardsTenPercent)->Unit(benchmark::kMillisecond);

// The duplicate cards of the collection, which has none (its titles differ): the index and the
// cards read once, against BM_Floor/1.
void BM_FindDuplicateCardsNone(benchmark::State& state) {
  const auto& db = Collection();
  const int32_t last = musik::ReadLastIndex(db);
  if (!musik::FindDuplicateCards(db, last).empty()) state.SkipWithError("a duplicate was found");
  for (auto _ : state) benchmark::DoNotOptimize(musik::FindDuplicateCards(db, last).size());
}
BENCHMARK(BM_FindDuplicateCardsNone)->Unit(benchmark::kMillisecond);

// Every tenth card in title order given the Titel and Herausgeber of the card before it, in
// another letter case: a tenth of the cards marked as duplicates, against BM_FloorMarkWrite.
// Each round starts with no card marked.
void BM_MarkDuplicateCardsTenPercent(benchmark::State& state) {
  const musik::CardDatabase db = WritableCopy("marking-duplicates");
  const std::vector<uint8_t> idx = ReadWhole(db.idx, musik::IndexEntry::kSize);
  std::vector<uint8_t> mus = ReadWhole(db.mus, musik::CardRecord::kSize);
  const auto card_at = [&](std::size_t p) {
    const int32_t record = musik::GetInt32(idx.data() + p * musik::IndexEntry::kSize + musik::IndexEntry::kRecordNumberOffset);
    return mus.data() + static_cast<std::size_t>(record) * musik::CardRecord::kSize;
  };
  for (std::size_t p = 1; p < idx.size() / musik::IndexEntry::kSize; p += 10) {
    for (const musik::CardField field : {musik::CardField::Titel, musik::CardField::Herausgeber}) {
      const musik::FieldLayout f = musik::CardFieldLayout(field);
      std::memcpy(card_at(p) + f.offset, card_at(p - 1) + f.offset, f.capacity + 1);
      for (std::size_t k = 1; k <= f.capacity; ++k) {
        uint8_t& c = card_at(p)[f.offset + k];
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
      }
    }
  }
  WriteWhole(db.mus, musik::CardRecord::kSize, mus);
  const int32_t last = musik::ReadLastIndex(db);
  int32_t marked = musik::MarkDuplicateCards(db, last);
  for (auto _ : state) {
    state.PauseTiming();
    musik::SetAllMarks(db, last, musik::MarkChange::kClear);
    state.ResumeTiming();
    marked = musik::MarkDuplicateCards(db, last);
  }
  if (marked != Cards() / 10) state.SkipWithError("not a tenth marked");
  state.counters["marked"] = marked;
}
BENCHMARK(BM_MarkDuplicateCardsTenPercent)->Unit(benchmark::kMillisecond);

// The floors: the bytes of the index and the cards (1), or of the index and the flags (2).
void BM_Floor(benchmark::State& state) {
  const auto& db = Collection();
  const auto what = static_cast<musik::bench::FloorBytes>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(musik::bench::ReadFloor(db, what).sum);
}
BENCHMARK(BM_Floor)
    ->Arg(static_cast<int>(musik::bench::FloorBytes::kCards))
    ->Arg(static_cast<int>(musik::bench::FloorBytes::kFlags))
    ->Unit(benchmark::kMillisecond);

// The floor of marking many cards: the index and the cards read, and the cards written back
// front to back in blocks of 1 MiB from the copy the read made.
void BM_FloorMarkWrite(benchmark::State& state) {
  const musik::CardDatabase db = WritableCopy("marking-floor");
  std::vector<uint8_t> block(1 << 20);
  for (auto _ : state) {
    uint64_t sum = musik::bench::ReadFloor(db, musik::bench::FloorBytes::kIndex).sum;
    musik::MappedRecordFile cards(db.mus, musik::CardRecord::kSize);
    const int fd = ::open(db.mus.c_str(), O_WRONLY);
    const std::size_t size = static_cast<std::size_t>(cards.record_count()) * musik::CardRecord::kSize;
    for (std::size_t at = 0; at < size; at += block.size()) {
      const std::size_t n = std::min(block.size(), size - at);
      std::memcpy(block.data(), cards.mapped_records() + at, n);
      sum += block[0];
      if (::pwrite(fd, block.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) state.SkipWithError("write");
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FloorMarkWrite)->Unit(benchmark::kMillisecond);

}  // namespace
