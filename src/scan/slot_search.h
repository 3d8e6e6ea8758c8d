// FindInSlots: one term searched in many length-prefixed texts of a block in one pass.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/terms.h"
#include "store/records.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace musik::slot_search {

// A card's nine fields, a card's used track rows and a run of index entries are each one
// contiguous block of slots: a length byte, then the text, then unused bytes up to the
// capacity. Testing each text on its own costs a call, a length check and a short loop
// per text, several million times in a scan of the track lists. Instead the whole block is
// searched at once for places where the term's first two bytes stand (folded: a letter
// matches itself and its capital, which differ only in bit 0x20; any other byte only
// itself), 16 places per step. Each such candidate is then confirmed against the slot it
// falls in: it must start inside that slot's text, the rest of the term must follow, and
// the term must end inside the text, as the slot's length byte says. So a candidate in a
// length byte, in the unused rest of a slot or running over into the next slot is never a
// hit, and the hits are exactly those of testing each text with ContainsTerm.

enum class Method {
  kSse2,   // 16 bytes per step (x86-64 always has SSE2)
  kWords,  // 8 bytes per step in a 64-bit word, for other little-endian machines
  kBytes,  // one byte per step, anywhere
};
#if defined(__SSE2__)
inline constexpr Method kBest = Method::kSse2;
#else
inline constexpr Method kBest = std::endian::native == std::endian::little ? Method::kWords : Method::kBytes;
#endif

// The text of the slot that an offset falls in: `length` bytes from offset `begin` of the block.
struct Slot {
  std::size_t begin;
  std::size_t length;
};

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The first offset of block[0, size) where the folded, non-empty `term` occurs inside the
// text of its slot, or kNone. slot_of(offset) returns the Slot that holds an offset.
template <Method kMethod = kBest, class SlotOf>
std::size_t FindInSlots(std::string_view term, const uint8_t* block, std::size_t size, const SlotOf& slot_of) {
  const std::size_t m = term.size();
  if (m == 0 || m > size) return kNone;
  const auto* w = reinterpret_cast<const uint8_t*>(term.data());
  const auto& fold = terms_detail::kFold;
  const auto letter_bit = [](uint8_t c) -> uint8_t { return c >= 'a' && c <= 'z' ? 0x20 : 0; };
  const uint8_t c0 = w[0];
  const uint8_t c1 = m > 1 ? w[1] : 0;
  const uint8_t b0 = letter_bit(c0);
  const uint8_t b1 = letter_bit(c1);
  const std::size_t confirmed_from = m > 1 ? 2 : 1;  // bytes the candidate test has compared
  const auto confirm = [&](std::size_t i) {
    const Slot s = slot_of(i);
    if (i < s.begin || i + m > s.begin + s.length) return false;
    for (std::size_t k = confirmed_from; k < m; ++k) {
      if (fold[block[i + k]] != w[k]) return false;
    }
    return true;
  };
  // Candidates start at 0..size - 2 (two bytes compared), or 0..size - 1 for a term of one byte.
  const std::size_t width = m > 1 ? 2 : 1;
  const std::size_t starts = size - width + 1;
  std::size_t i = 0;
  // Each step looks at the candidates i..i + kStep - 1 and reads block[i, i + kStep + width - 1),
  // all inside the block. The last, partial step is taken as a whole step that ends with
  // the block and leaves out the starts already looked at.
  // candidates_at(at) has `bits` bits per start, the lowest for `at`.
  const auto in_steps = [&](std::size_t step, std::size_t bits, const auto& candidates_at) {
    if (size + 1 < step + width) return kNone;
    const std::size_t last_step = size + 1 - step - width;
    for (;; i += step) {
      const std::size_t at = i <= last_step ? i : last_step;
      auto mask = candidates_at(at);
      mask >>= (i - at) * bits;  // the starts before i were looked at
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(mask)) / bits;
        if (confirm(j)) return j;
      }
      if (i >= last_step) break;
    }
    i = starts;
    return kNone;
  };
  if constexpr (kMethod == Method::kSse2) {
#if defined(__SSE2__)
    const __m128i t0 = _mm_set1_epi8(static_cast<char>(c0));
    const __m128i t1 = _mm_set1_epi8(static_cast<char>(c1));
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(b0));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(b1));
    const auto candidates_at = [&](std::size_t at) {
      const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
      __m128i eq = _mm_cmpeq_epi8(_mm_or_si128(x0, f0), t0);
      if (width == 2) {
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at + 1));
        eq = _mm_and_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(x1, f1), t1));
      }
      return static_cast<unsigned>(_mm_movemask_epi8(eq));
    };
    if (const std::size_t found = in_steps(16, 1, candidates_at); found != kNone) return found;
#endif
  } else if constexpr (kMethod == Method::kWords) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    // The high bit of each byte of y that is zero, exactly (no carries between bytes).
    const auto zero_bytes = [](uint64_t y) { return ~(((y & kLow7) + kLow7) | y | kLow7); };
    const auto candidates_at = [&](std::size_t at) {
      uint64_t x0;
      std::memcpy(&x0, block + at, 8);
      uint64_t hits = zero_bytes((x0 | kOnes * b0) ^ (kOnes * c0));
      if (width == 2) {
        uint64_t x1;
        std::memcpy(&x1, block + at + 1, 8);
        hits &= zero_bytes((x1 | kOnes * b1) ^ (kOnes * c1));
      }
      return hits;
    };
    // The high bit of each byte marks a start: countr_zero / 8 is the start.
    if (const std::size_t found = in_steps(8, 8, candidates_at); found != kNone) return found;
  }
  for (; i < starts; ++i) {
    if ((block[i] | b0) == c0 && (width == 1 || (block[i + 1] | b1) == c1) && confirm(i)) return i;
  }
  return kNone;
}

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

// The field that each byte of the field block belongs to.
constexpr std::array<uint8_t, kFieldBlockSize> MakeFieldOfByte() {
  std::array<uint8_t, kFieldBlockSize> t{};
  for (std::size_t f = 0; f < kCardFieldCount; ++f) {
    const FieldLayout l = kCardFieldLayouts[f];
    for (std::size_t b = 0; b <= l.capacity; ++b) t[l.offset - kFieldBlockOffset + b] = static_cast<uint8_t>(f);
  }
  return t;
}
inline constexpr std::array<uint8_t, kFieldBlockSize> kFieldOfByte = MakeFieldOfByte();

// The slots of a card's field block.
struct CardFieldSlots {
  const uint8_t* block;
  Slot operator()(std::size_t i) const {
    const FieldLayout& l = kCardFieldLayouts[kFieldOfByte[i]];
    const std::size_t start = l.offset - kFieldBlockOffset;
    return {start + 1, block[start] < l.capacity ? block[start] : l.capacity};
  }
};

// Track rows of both columns are 26 bytes apart, index entries 55.
using TrackSlots = EvenSlots<TrackListRecord::kTitleCapacity + 1, TrackListRecord::kTitleCapacity>;
using KeySlots = EvenSlots<IndexEntry::kSize, IndexEntry::kKeyCapacity>;
static_assert(TrackListRecord::kTitleCapacity == TrackListRecord::kPerformerCapacity);
static_assert(TrackTitleOffset(2) - TrackTitleOffset(1) == TrackListRecord::kTitleCapacity + 1);
static_assert(TrackPerformerOffset(2) - TrackPerformerOffset(1) == TrackListRecord::kPerformerCapacity + 1);

// Whether one of the nine fields of a card (CardRecord::kSize bytes) holds the folded term.
template <Method kMethod = kBest>
bool FieldsContain(const uint8_t* card, std::string_view term) {
  if (term.empty()) return false;
  const uint8_t* block = card + kFieldBlockOffset;
  // The pass ends with the text of the Bemerkung, not with its capacity.
  const std::size_t remark = kRemark.offset - kFieldBlockOffset;
  const std::size_t size = remark + 1 + std::min<std::size_t>(block[remark], kRemark.capacity);
  return FindInSlots<kMethod>(term, block, size, CardFieldSlots{block}) != kNone;
}

// Whether the title or performer of one of rows 1..rows (0..100) of a track list holds the folded term.
template <Method kMethod = kBest>
bool RowsContain(const uint8_t* tracks, int rows, std::string_view term) {
  if (term.empty() || rows <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(rows) * (TrackListRecord::kTitleCapacity + 1);
  const uint8_t* titles = tracks + TrackTitleOffset(1);
  const uint8_t* performers = tracks + TrackPerformerOffset(1);
  return FindInSlots<kMethod>(term, titles, size, TrackSlots{titles}) != kNone ||
         FindInSlots<kMethod>(term, performers, size, TrackSlots{performers}) != kNone;
}

// The first of `count` consecutive index entries whose key holds the folded term, or kNone.
template <Method kMethod = kBest>
std::size_t FirstKeyContaining(const uint8_t* entries, std::size_t count, std::string_view term) {
  const std::size_t at = FindInSlots<kMethod>(term, entries, count * IndexEntry::kSize, KeySlots{entries});
  return at == kNone ? kNone : at / IndexEntry::kSize;
}

}  // namespace musik::slot_search
