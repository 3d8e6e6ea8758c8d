#include "search/marking.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {
namespace {

// Cards per block of SetAllMarks: 1024 × 388 bytes, about 390 KiB.
constexpr std::size_t kCardBlock = 1024;

// Writes the card's 388 bytes back at its record number with the new flag.
void WriteWithFlag(RecordFile& mus, int32_t record_number, const CardView& card, int16_t flag) {
  std::array<uint8_t, CardRecord::kSize> bytes;
  std::memcpy(bytes.data(), card.bytes().data(), bytes.size());
  PutInt16(bytes.data(), flag);
  mus.Write(record_number, bytes);
}

int16_t NewFlag(MarkChange change, int16_t old) {
  switch (change) {
    case MarkChange::kClear: return kNotMarked;
    case MarkChange::kSet: return kMarked;
    case MarkChange::kInvert: return old == 0 ? kMarked : kNotMarked;
  }
  return old;
}

}  // namespace

CardRecord SetCardMark(const CardDatabase& db, int32_t position, int16_t flag) {
  const IndexEntry entry = ReadIndexEntry(db, position);
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  std::array<uint8_t, CardRecord::kSize> bytes;
  mus.Read(entry.record_number, bytes);
  PutInt16(bytes.data(), flag);
  mus.Write(entry.record_number, bytes);
  mus.Close();
  return DecodeCard(bytes);
}

int16_t StoredMark(const CardDatabase& db, int32_t position) {
  return ReadCard(db, ReadIndexEntry(db, position).record_number).marked;
}

std::optional<int32_t> FindMarkedCard(const CardDatabase& db, int32_t last_index, int32_t current, bool forward) {
  CardScan scan(db, last_index, {.cards = true});
  const auto marked = [](const ScanItem& item) { return item.card().marked() == kMarked; };
  if (forward) return scan.FindNext(current + 1, marked);
  if (current <= 0) return std::nullopt;
  return scan.FindPrev(current - 1, marked);
}

int32_t MarkByField(const CardDatabase& db, int32_t last_index, SearchedText which, const SearchTerms& terms) {
  const TwoTermMatcher matcher(terms);
  CardScan scan(db, last_index, {.cards = true});
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  int32_t written = 0;
  const auto mark = [&](const ScanItem& item, const CardView& card) {
    WriteWithFlag(mus, item.record_number(), card, kMarked);
    ++written;
  };
  if (which == SearchedText::kKey) {
    // The key is in the index: a card is read only when it is marked.
    scan.ForEach(
        0,
        [&](const ScanItem& item) {
          if (matcher.Matches(item.key())) mark(item, item.card());
        },
        ScanFiles{});
  } else {
    scan.ForEach(0, [&](const ScanItem& item) {
      if (matcher.Matches(SearchedTextOf(item, which))) mark(item, item.card());
    });
  }
  mus.Close();
  return written;
}

int32_t MarkByTrackList(const CardDatabase& db, int32_t last_index, std::string_view term) {
  const TermMatcher matcher(term);
  CardScan scan(db, last_index, {.cards = true, .tracks = true});
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  int32_t written = 0;
  // Only the track lists are fetched ahead: a card is read only when it is marked.
  scan.ForEach(
      0,
      [&](const ScanItem& item) {
        if (!TracksContainTerm(item.tracks(), matcher)) return;
        WriteWithFlag(mus, item.record_number(), item.card(), kMarked);
        ++written;
      },
      ScanFiles{.tracks = true});
  mus.Close();
  return written;
}

void SetAllMarks(const CardDatabase& db, int32_t last_index, MarkChange change) {
  CardScan scan(db, last_index, {});
  RecordFile mus(db.mus, CardRecord::kSize, RecordFile::Mode::Update);
  const int64_t records = mus.RecordCount();
  // How often the index names each record: 0 never, 1 an odd number of times, 2 an even one.
  // Inverting is its own undo on the flags 0 and 1, so the parity decides the result.
  std::vector<uint8_t> named(static_cast<std::size_t>(records), 0);
  scan.ForEach(0, [&](const ScanItem& item) {
    const int32_t r = item.record_number();
    if (r < 0 || r >= records) throw IoError(kReadPastEof);
    uint8_t& n = named[static_cast<std::size_t>(r)];
    n = n == 1 ? 2 : 1;
  });

  std::vector<uint8_t> block(kCardBlock * CardRecord::kSize);
  for (int64_t first = 0; first < records; first += static_cast<int64_t>(kCardBlock)) {
    const auto count = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(kCardBlock), records - first));
    const auto begin = named.begin() + first;
    if (std::all_of(begin, begin + static_cast<std::ptrdiff_t>(count), [](uint8_t n) { return n == 0; })) continue;
    if (mus.ReadBlock(first, count, block) < count) throw IoError(kReadPastEof);
    for (std::size_t k = 0; k < count; ++k) {
      const uint8_t n = named[static_cast<std::size_t>(first) + k];
      if (n == 0) continue;
      uint8_t* card = block.data() + k * CardRecord::kSize;
      int16_t flag = NewFlag(change, GetInt16(card));
      if (n == 2) flag = NewFlag(change, flag);
      PutInt16(card, flag);
    }
    mus.WriteBlock(first, count, block);
  }
  mus.Close();
}

}  // namespace musik
