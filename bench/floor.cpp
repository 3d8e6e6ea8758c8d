/*
 * Sums the bytes of a collection's record files through read mappings and returns the sum with a
 * byte count, against which a benchmark's time can be set. The registered benchmark hands the
 * shared collection to ReadFloor, which reads the index for each choice and then the parts of the
 * other files that the choice names. ReadFloorOfPositions instead follows index entries to their
 * cards over a range of positions.
 */
#include "floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "collection.h"
#include "scan/mapped_file.h"
#include "store/records.h"

namespace musik::bench {
namespace {

// The sum of n bytes, 32 at a time in four independent words.
uint64_t Sum(const uint8_t* p, std::size_t n) {
  // Unsigned addition wraps, so overflow does no harm. The loop adds whole words and the tail
  // single bytes: 70 bytes give two rounds of 32 and a tail of 6.
  uint64_t a = 0, b = 0, c = 0, d = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    uint64_t w[4];
    // The copy works at any alignment of p + i, which reading through a uint64_t pointer would
    // not.
    std::memcpy(w, p + i, sizeof w);
    a += w[0];
    b += w[1];
    c += w[2];
    d += w[3];
  }
  for (; i < n; ++i) a += p[i];
  return a + b + c + d;
}

}  // namespace

FloorRead ReadFloor(const CardDatabase& db, FloorBytes what) {
  FloorRead read;
  MappedRecordFile index(db.idx, IndexEntry::kSize);
  const auto index_bytes = static_cast<std::size_t>(index.record_count()) * IndexEntry::kSize;
  read.sum = Sum(index.mapped_records(), index_bytes);
  read.bytes = static_cast<int64_t>(index_bytes);
  if (what == FloorBytes::kCards || what == FloorBytes::kFlags) {
    MappedRecordFile cards(db.mus, CardRecord::kSize);
    const uint8_t* base = cards.mapped_records();
    const auto count = static_cast<std::size_t>(cards.record_count());
    if (what == FloorBytes::kCards) {
      read.sum += Sum(base, count * CardRecord::kSize);
      read.bytes += static_cast<int64_t>(count * CardRecord::kSize);
    } else {
      // Each flag is in a cache line of its own, fetched a few cards ahead.
      for (std::size_t r = 0; r < count; ++r) {
        // The min keeps the address on the last card: with 20 cards, r = 10 fetches card 19.
        // Inside the loop count is at least 1, so count - 1 cannot wrap.
        __builtin_prefetch(base + std::min(r + 16, count - 1) * CardRecord::kSize);
        read.sum += GetInt16(base + r * CardRecord::kSize) != 0;
      }
      read.bytes += static_cast<int64_t>(count * 2);
    }
  } else if (what == FloorBytes::kUsedTracks) {
    MappedRecordFile tracks(db.dat, TrackListRecord::kSize);
    const uint8_t* base = tracks.mapped_records();
    const auto count = static_cast<std::size_t>(tracks.record_count());
    for (std::size_t r = 0; r < count; ++r) {
      const uint8_t* list = base + r * TrackListRecord::kSize;
      // The stored count passes ClampRowCount before the cast, where a negative number would
      // become a huge size. One length serves both sums below, so title and performer rows must be
      // equally wide.
      const auto used = static_cast<std::size_t>(ClampRowCount(GetInt16(list))) * (TrackListRecord::kTitleCapacity + 1);
      read.sum += Sum(list + TrackTitleOffset(1), used) + Sum(list + TrackPerformerOffset(1), used);
      read.bytes += static_cast<int64_t>(2 + 2 * used);
    }
  } else if (what == FloorBytes::kCardsAndTrackTimes) {
    MappedRecordFile cards(db.mus, CardRecord::kSize);
    const auto card_count = static_cast<std::size_t>(cards.record_count());
    read.sum += Sum(cards.mapped_records(), card_count * CardRecord::kSize);
    read.bytes += static_cast<int64_t>(card_count * CardRecord::kSize);
    MappedRecordFile tracks(db.dat, TrackListRecord::kSize);
    const uint8_t* base = tracks.mapped_records();
    const auto count = static_cast<std::size_t>(tracks.record_count());
    for (std::size_t r = 0; r < count; ++r) {
      const uint8_t* list = base + r * TrackListRecord::kSize;
      const auto used = static_cast<std::size_t>(ClampRowCount(GetInt16(list))) * (TrackListRecord::kTimeCapacity + 1);
      read.sum += Sum(list + TrackTimeOffset(1), used);
      read.bytes += static_cast<int64_t>(2 + used);
    }
  }
  return read;
}

FloorRead ReadFloorOfPositions(const CardDatabase& db, int32_t from, int32_t to) {
  FloorRead read;
  MappedRecordFile index(db.idx, IndexEntry::kSize);
  MappedRecordFile cards(db.mus, CardRecord::kSize);
  const uint8_t* entries = index.mapped_records();
  const uint8_t* base = cards.mapped_records();
  const int64_t first = std::min(from, to);
  const int64_t last = std::max(from, to);
  // Goes from a position to its card through the record number in the index entry, so from and to
  // must be valid positions of the index.
  const auto card_of = [&](int64_t p) {
    return base + static_cast<std::size_t>(GetInt32(entries + p * IndexEntry::kSize + IndexEntry::kRecordNumberOffset)) *
                      CardRecord::kSize;
  };
  constexpr int64_t kAhead = 16;
  for (int64_t p = first; p <= last; ++p) {
    if (p + kAhead <= last) __builtin_prefetch(card_of(p + kAhead));
    read.sum += GetInt16(card_of(p)) != 0;
  }
  // Both ends count: from 7 to 3 is five positions.
  read.bytes = (last - first + 1) * static_cast<int64_t>(IndexEntry::kSize + 2);
  return read;
}

bool RegisterFloorAtCardCounts(FloorBytes what) {
  // The choice is captured by value because the benchmark runs after this function has returned.
  benchmark::RegisterBenchmark("BM_Floor", [what](benchmark::State& state) {
    const CardDatabase& db = SharedCollection(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadFloor(db, what).sum);
  })
      ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int cards : CardCounts()) b->Arg(cards);
      })
      ->Unit(benchmark::kMillisecond);
  return true;
}

}  // namespace musik::bench
