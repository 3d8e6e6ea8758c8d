// The slot search applied to the blocks of the files: a card's fields, a track list's
// rows, runs of index entries and runs of whole cards (the search itself: slot_kernel.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "scan/slot_kernel.h"
#include "scan/terms.h"
#include "store/records.h"

namespace musik::slot_search {

// Slots of one capacity, kStride bytes apart from offset 0 (track rows, index entries).
template <std::size_t kStride, std::size_t kCapacity>
struct EvenSlots {
  const uint8_t* block;
  Slot operator()(std::size_t i) const {
    const std::size_t start = i - i % kStride;
    return {start + 1, block[start] < kCapacity ? block[start] : kCapacity};
  }
};

// The nine fields of a card lie one after the other from byte 2 to the end of the record.
inline constexpr std::size_t kFieldBlockOffset = 2;
inline constexpr std::size_t kFieldBlockSize = CardRecord::kSize - kFieldBlockOffset;
constexpr bool FieldsAreOneBlock() {
  std::size_t next = kFieldBlockOffset;
  for (const FieldLayout& l : kCardFieldLayouts) {
    if (l.offset != next) return false;
    next = l.offset + 1 + l.capacity;
  }
  return next == CardRecord::kSize;
}
static_assert(FieldsAreOneBlock());
inline constexpr FieldLayout kRemark = CardFieldLayout(CardField::Bemerkung);
static_assert(kRemark.offset + 1 + kRemark.capacity == CardRecord::kSize, "the Bemerkung comes last");

// The field that each byte of a card belongs to: the offset of its length byte in the card
// and its capacity; the two bytes of the flag belong to no field (capacity 0).
struct FieldOfByte {
  uint16_t length_at;
  uint8_t capacity;
};
constexpr std::array<FieldOfByte, CardRecord::kSize> MakeFieldOfByte() {
  std::array<FieldOfByte, CardRecord::kSize> t{};
  for (const FieldLayout& l : kCardFieldLayouts) {
    for (std::size_t b = 0; b <= l.capacity; ++b) {
      t[l.offset + b] = {static_cast<uint16_t>(l.offset), static_cast<uint8_t>(l.capacity)};
    }
  }
  return t;
}
inline constexpr std::array<FieldOfByte, CardRecord::kSize> kFieldOfByte = MakeFieldOfByte();

// The slots of a card's field block.
struct CardFieldSlots {
  const uint8_t* block;
  Slot operator()(std::size_t i) const {
    const FieldOfByte f = kFieldOfByte[i + kFieldBlockOffset];
    const std::size_t start = f.length_at - kFieldBlockOffset;
    return {start + 1, block[start] < f.capacity ? block[start] : f.capacity};
  }
};

// Track rows of both columns are 26 bytes apart, index entries 55.
using TrackSlots = EvenSlots<TrackListRecord::kTitleCapacity + 1, TrackListRecord::kTitleCapacity>;
using KeySlots = EvenSlots<IndexEntry::kSize, IndexEntry::kKeyCapacity>;
static_assert(TrackListRecord::kTitleCapacity == TrackListRecord::kPerformerCapacity);
static_assert(TrackTitleOffset(2) - TrackTitleOffset(1) == TrackListRecord::kTitleCapacity + 1);
static_assert(TrackPerformerOffset(2) - TrackPerformerOffset(1) == TrackListRecord::kPerformerCapacity + 1);

// Whether one of the nine fields of a card (CardRecord::kSize bytes) holds the folded term.
template <Method kMethod = Method::kFastest>
bool FieldsContain(const uint8_t* card, std::string_view term) {
  if (term.empty()) return false;
  const uint8_t* block = card + kFieldBlockOffset;
  // The pass ends with the text of the Bemerkung, not with its capacity.
  const std::size_t remark = kRemark.offset - kFieldBlockOffset;
  const std::size_t size = remark + 1 + std::min<std::size_t>(block[remark], kRemark.capacity);
  return FindInSlots<kMethod>(term, block, size, CardFieldSlots{block}) != kNone;
}

// The slots of a run of whole cards, one after the other: the nine fields of each card
// (CardFieldSlots); its flag is in no slot.
struct RunOfCardsSlots {
  const uint8_t* block;
  Slot operator()(std::size_t i) const {
    const std::size_t card = i - i % CardRecord::kSize;
    const FieldOfByte f = kFieldOfByte[i - card];
    const std::size_t start = card + f.length_at;
    return {start + 1, block[start] < f.capacity ? block[start] : f.capacity};
  }
};

// Calls hit(k) for each card k of `count` consecutive cards (CardRecord::kSize bytes each)
// one of whose nine fields holds the folded term, in order: the cards that FieldsContain
// accepts, found in one pass over the run instead of one search per card.
template <Method kMethod = Method::kFastest, class Hit>
void ForEachCardContaining(const uint8_t* cards, std::size_t count, std::string_view term, const Hit& hit) {
  if constexpr (kMethod == Method::kFastest) {
    switch (ChosenMethod()) {
      case Method::kAvx2: return ForEachCardContaining<Method::kAvx2>(cards, count, term, hit);
      case Method::kWords: return ForEachCardContaining<Method::kWords>(cards, count, term, hit);
      case Method::kBytes: return ForEachCardContaining<Method::kBytes>(cards, count, term, hit);
      default: return ForEachCardContaining<kBest>(cards, count, term, hit);
    }
  } else {
    const std::size_t size = count * CardRecord::kSize;
    if (term.empty() || term.size() > size) return;
    // After a hit the search goes on with the next card.
    detail::FindFirstOf<kMethod, 1>({term}, cards, size, RunOfCardsSlots{cards}, [&](std::size_t i) {
      const std::size_t card = i / CardRecord::kSize;
      hit(card);
      return (card + 1) * CardRecord::kSize;
    });
  }
}

// Whether the title or performer of one of rows 1..rows (0..100) of a track list holds the folded term.
template <Method kMethod = Method::kFastest>
bool RowsContain(const uint8_t* tracks, int rows, std::string_view term) {
  if (term.empty() || rows <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(rows) * (TrackListRecord::kTitleCapacity + 1);
  const uint8_t* titles = tracks + TrackTitleOffset(1);
  const uint8_t* performers = tracks + TrackPerformerOffset(1);
  return FindInSlots<kMethod>(term, titles, size, TrackSlots{titles}) != kNone ||
         FindInSlots<kMethod>(term, performers, size, TrackSlots{performers}) != kNone;
}

// The first of `count` consecutive index entries whose key holds the folded term, or kNone.
template <Method kMethod = Method::kFastest>
std::size_t FirstKeyContaining(const uint8_t* entries, std::size_t count, std::string_view term) {
  const std::size_t at = FindInSlots<kMethod>(term, entries, count * IndexEntry::kSize, KeySlots{entries});
  return at == kNone ? kNone : at / IndexEntry::kSize;
}

// The first of `count` consecutive index entries whose key holds the folded term a or the
// folded term b, searched for both in one pass, or kNone.
template <Method kMethod = Method::kFastest>
std::size_t FirstKeyContainingEither(const uint8_t* entries, std::size_t count, std::string_view a,
                                     std::string_view b) {
  const std::size_t at = FindEitherInSlots<kMethod>(a, b, entries, count * IndexEntry::kSize, KeySlots{entries});
  return at == kNone ? kNone : at / IndexEntry::kSize;
}

// The first of `count` consecutive index entries whose key holds both folded terms, or
// kNone. The terms take turns: the keys before the next one that holds the term searched
// for cannot hold both; when that key lacks the other term, the other one is searched for
// from the key after it. Where one term is on nearly every key and the other on few, the
// rare one is searched for in long runs instead of the common one key by key.
template <Method kMethod = Method::kFastest>
std::size_t FirstKeyContainingBoth(const uint8_t* entries, std::size_t count, std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return kNone;
  // The longer term first, as it is mostly the rarer.
  if (a.size() < b.size()) std::swap(a, b);
  for (std::size_t k = 0; k < count;) {
    const std::size_t at = FirstKeyContaining<kMethod>(entries + k * IndexEntry::kSize, count - k, a);
    if (at == kNone) return kNone;
    const uint8_t* entry = entries + (k + at) * IndexEntry::kSize;
    const std::size_t length = std::min<std::size_t>(entry[0], IndexEntry::kKeyCapacity);
    if (terms_detail::FindFolded<true>(b, {reinterpret_cast<const char*>(entry + 1), length})) return k + at;
    k += at + 1;
    std::swap(a, b);
  }
  return kNone;
}

}  // namespace musik::slot_search
