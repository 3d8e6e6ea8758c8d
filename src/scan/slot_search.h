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
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MUSIK_SLOT_SEARCH_AVX2 1
#endif

namespace musik::slot_search {

// A card's nine fields, a card's used track rows and a run of index entries are each one
// contiguous block of slots: a length byte, then the text, then unused bytes up to the
// capacity. Testing each text on its own costs a call, a length check and a short loop
// per text, several million times in a scan of the track lists. Instead the whole block is
// searched at once for places where the term's first two bytes stand (folded: a letter
// matches itself and its capital, which differ only in bit 0x20; any other byte only
// itself), 16 or 32 places per step. Each such candidate is then confirmed against the
// slot it falls in: it must start inside that slot's text, the rest of the term must
// follow, and the term must end inside the text, as the slot's length byte says. So a
// candidate in a length byte, in the unused rest of a slot or running over into the next
// slot is never a hit, and the hits are exactly those of testing each text with
// ContainsTerm.

enum class Method {
  kAvx2,     // 32 bytes per step, on x86-64 processors that have AVX2
  kSse2,     // 16 bytes per step (x86-64 always has SSE2)
  kWords,    // 8 bytes per step in a 64-bit word, for other little-endian machines
  kBytes,    // one byte per step, anywhere
  kFastest,  // the method chosen at run time (ChosenMethod), the default
};
// The widest method that every processor the program is built for has.
#if defined(__SSE2__)
inline constexpr Method kBest = Method::kSse2;
#else
inline constexpr Method kBest = std::endian::native == std::endian::little ? Method::kWords : Method::kBytes;
#endif

// Whether the processor the program runs on has AVX2.
inline bool HasAvx2() {
#if defined(MUSIK_SLOT_SEARCH_AVX2)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

namespace detail {
// Set on first use, so that no search can run before the processor was asked.
inline Method& Chosen() {
  static Method chosen = HasAvx2() ? Method::kAvx2 : kBest;
  return chosen;
}
}  // namespace detail

// The method that Method::kFastest stands for: AVX2 where the processor has it, else kBest.
inline Method ChosenMethod() { return detail::Chosen(); }
// Makes kFastest stand for another method, one the processor has (else nothing changes),
// to compare the methods on the same scans; returns the method chosen before.
inline Method ChooseMethod(Method method) {
  const Method before = detail::Chosen();
  if (method != Method::kFastest && (method != Method::kAvx2 || HasAvx2())) detail::Chosen() = method;
  return before;
}

// The text of the slot that an offset falls in: `length` bytes from offset `begin` of the block.
struct Slot {
  std::size_t begin;
  std::size_t length;
};

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

namespace detail {

// The first two bytes of a term as the candidate test compares them: a byte of the block
// matches c when (byte | fold) == c, where fold is 0x20 for a small letter c, else 0.
// `width` is 2, or 1 for a term of one byte.
struct Lead {
  uint8_t c0, c1, fold0, fold1;
  std::size_t width;
};

// The candidate starts in a mask, `bits` bits per start and the lowest for `base`, each
// confirmed in turn: the first that confirm(start) accepts, or kNone.
template <class Mask, class Confirm>
inline std::size_t FirstConfirmed(Mask mask, std::size_t base, std::size_t bits, const Confirm& confirm) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t j = base + static_cast<std::size_t>(std::countr_zero(mask)) / bits;
    if (confirm(j)) return j;
  }
  return kNone;
}

// The step loops. Each looks at the candidates i, i + 1, ... kStep at a time; a step at
// `at` reads block[at, at + kStep + width - 1), always inside the block. The full steps
// run up to the last one that fits, two of them tested together with one branch, their
// candidates taken apart only when there are any. The last, partial step is one whole step
// that ends with the block, its starts before i left out. A hit ends the loop at once and
// is returned; else i is left at the end of the starts and kNone returned. A block
// shorter than one step is left to a narrower method, i unchanged.

#if defined(__SSE2__)
inline __m128i Sse2Candidates(const uint8_t* p, const Lead& l, __m128i t0, __m128i t1, __m128i f0, __m128i f1) {
  const __m128i eq = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), f0), t0);
  if (l.width == 1) return eq;
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  return _mm_and_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(next, f1), t1));
}

inline unsigned Sse2Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

template <class Confirm>
std::size_t Sse2Steps(const uint8_t* block, std::size_t size, const Lead& l, std::size_t& i, const Confirm& confirm) {
  constexpr std::size_t kStep = 16;
  if (size + 1 < kStep + l.width) return kNone;
  const std::size_t last_step = size + 1 - kStep - l.width;
  const __m128i t0 = _mm_set1_epi8(static_cast<char>(l.c0));
  const __m128i t1 = _mm_set1_epi8(static_cast<char>(l.c1));
  const __m128i f0 = _mm_set1_epi8(static_cast<char>(l.fold0));
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(l.fold1));
  for (; i + kStep <= last_step; i += 2 * kStep) {
    const __m128i e0 = Sse2Candidates(block + i, l, t0, t1, f0, f1);
    const __m128i e1 = Sse2Candidates(block + i + kStep, l, t0, t1, f0, f1);
    if (Sse2Mask(_mm_or_si128(e0, e1)) == 0) continue;
    const unsigned both = Sse2Mask(e0) | Sse2Mask(e1) << kStep;
    if (const std::size_t j = FirstConfirmed(both, i, 1, confirm); j != kNone) return j;
  }
  if (i <= last_step) {
    const std::size_t j = FirstConfirmed(Sse2Mask(Sse2Candidates(block + i, l, t0, t1, f0, f1)), i, 1, confirm);
    if (j != kNone) return j;
    i += kStep;
  }
  const std::size_t starts = last_step + kStep;
  if (i >= starts) return kNone;
  const unsigned rest = Sse2Mask(Sse2Candidates(block + last_step, l, t0, t1, f0, f1)) >> (i - last_step);
  const std::size_t from = i;
  i = starts;
  return FirstConfirmed(rest, from, 1, confirm);
}
#endif

#if defined(MUSIK_SLOT_SEARCH_AVX2)
__attribute__((target("avx2"))) inline __m256i Avx2Candidates(const uint8_t* p, const Lead& l, __m256i t0,
                                                               __m256i t1, __m256i f0, __m256i f1) {
  const __m256i eq =
      _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), f0), t0);
  if (l.width == 1) return eq;
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  return _mm256_and_si256(eq, _mm256_cmpeq_epi8(_mm256_or_si256(next, f1), t1));
}

__attribute__((target("avx2"))) inline uint32_t Avx2Mask(__m256i v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

template <class Confirm>
__attribute__((target("avx2"))) std::size_t Avx2Steps(const uint8_t* block, std::size_t size, const Lead& l,
                                                       std::size_t& i, const Confirm& confirm) {
  constexpr std::size_t kStep = 32;
  if (size + 1 < kStep + l.width) return kNone;
  const std::size_t last_step = size + 1 - kStep - l.width;
  const __m256i t0 = _mm256_set1_epi8(static_cast<char>(l.c0));
  const __m256i t1 = _mm256_set1_epi8(static_cast<char>(l.c1));
  const __m256i f0 = _mm256_set1_epi8(static_cast<char>(l.fold0));
  const __m256i f1 = _mm256_set1_epi8(static_cast<char>(l.fold1));
  for (; i + kStep <= last_step; i += 2 * kStep) {
    const __m256i e0 = Avx2Candidates(block + i, l, t0, t1, f0, f1);
    const __m256i e1 = Avx2Candidates(block + i + kStep, l, t0, t1, f0, f1);
    const __m256i any = _mm256_or_si256(e0, e1);
    if (_mm256_testz_si256(any, any)) continue;
    const uint64_t both = Avx2Mask(e0) | uint64_t{Avx2Mask(e1)} << kStep;
    if (const std::size_t j = FirstConfirmed(both, i, 1, confirm); j != kNone) return j;
  }
  if (i <= last_step) {
    const std::size_t j = FirstConfirmed(Avx2Mask(Avx2Candidates(block + i, l, t0, t1, f0, f1)), i, 1, confirm);
    if (j != kNone) return j;
    i += kStep;
  }
  const std::size_t starts = last_step + kStep;
  if (i >= starts) return kNone;
  const uint32_t rest = Avx2Mask(Avx2Candidates(block + last_step, l, t0, t1, f0, f1)) >> (i - last_step);
  const std::size_t from = i;
  i = starts;
  return FirstConfirmed(rest, from, 1, confirm);
}
#endif

// 8 bytes per step in a 64-bit word; the high bit of each byte marks a start.
template <class Confirm>
std::size_t WordSteps(const uint8_t* block, std::size_t size, const Lead& l, std::size_t& i, const Confirm& confirm) {
  constexpr std::size_t kStep = 8;
  if (size + 1 < kStep + l.width) return kNone;
  const std::size_t last_step = size + 1 - kStep - l.width;
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  // The high bit of each byte of y that is zero, exactly (no carries between bytes).
  const auto zero_bytes = [](uint64_t y) { return ~(((y & kLow7) + kLow7) | y | kLow7); };
  const auto candidates_at = [&](std::size_t at) {
    uint64_t x0;
    std::memcpy(&x0, block + at, 8);
    uint64_t hits = zero_bytes((x0 | kOnes * l.fold0) ^ (kOnes * l.c0));
    if (l.width == 2) {
      uint64_t x1;
      std::memcpy(&x1, block + at + 1, 8);
      hits &= zero_bytes((x1 | kOnes * l.fold1) ^ (kOnes * l.c1));
    }
    return hits;
  };
  for (; i <= last_step; i += kStep) {
    if (const std::size_t j = FirstConfirmed(candidates_at(i), i, 8, confirm); j != kNone) return j;
  }
  const std::size_t starts = last_step + kStep;
  if (i >= starts) return kNone;
  const uint64_t rest = candidates_at(last_step) >> ((i - last_step) * 8);
  const std::size_t from = i;
  i = starts;
  return FirstConfirmed(rest, from, 8, confirm);
}

}  // namespace detail

// The first offset of block[0, size) where the folded, non-empty `term` occurs inside the
// text of its slot, or kNone. slot_of(offset) returns the Slot that holds an offset.
template <Method kMethod = Method::kFastest, class SlotOf>
std::size_t FindInSlots(std::string_view term, const uint8_t* block, std::size_t size, const SlotOf& slot_of) {
  if constexpr (kMethod == Method::kFastest) {
    switch (ChosenMethod()) {
      case Method::kAvx2: return FindInSlots<Method::kAvx2>(term, block, size, slot_of);
      case Method::kWords: return FindInSlots<Method::kWords>(term, block, size, slot_of);
      case Method::kBytes: return FindInSlots<Method::kBytes>(term, block, size, slot_of);
      default: return FindInSlots<kBest>(term, block, size, slot_of);
    }
  } else {
    const std::size_t m = term.size();
    if (m == 0 || m > size) return kNone;
    const auto* w = reinterpret_cast<const uint8_t*>(term.data());
    const auto& fold = terms_detail::kFold;
    const auto letter_bit = [](uint8_t c) -> uint8_t { return c >= 'a' && c <= 'z' ? 0x20 : 0; };
    const detail::Lead lead{w[0], m > 1 ? w[1] : uint8_t{0}, letter_bit(w[0]), m > 1 ? letter_bit(w[1]) : uint8_t{0},
                            m > 1 ? std::size_t{2} : std::size_t{1}};
    // The rest of the term first, which mostly fails at its first byte; then the slot,
    // which takes a few lookups.
    const auto confirm = [&](std::size_t i) {
      if (i + m > size) return false;
      for (std::size_t k = lead.width; k < m; ++k) {
        if (fold[block[i + k]] != w[k]) return false;
      }
      const Slot s = slot_of(i);
      return i >= s.begin && i + m <= s.begin + s.length;
    };
    std::size_t i = 0;
    std::size_t found = kNone;
#if defined(MUSIK_SLOT_SEARCH_AVX2)
    if constexpr (kMethod == Method::kAvx2) found = detail::Avx2Steps(block, size, lead, i, confirm);
#endif
#if defined(__SSE2__)
    if constexpr (kMethod == Method::kAvx2 || kMethod == Method::kSse2) {
      if (found == kNone) found = detail::Sse2Steps(block, size, lead, i, confirm);
    }
#endif
    if constexpr (kMethod == Method::kWords) found = detail::WordSteps(block, size, lead, i, confirm);
    if (found != kNone) return found;
    // What no step covered, one start at a time: candidates start at 0..size - width.
    for (const std::size_t starts = size - lead.width + 1; i < starts; ++i) {
      if ((block[i] | lead.fold0) == lead.c0 && (lead.width == 1 || (block[i + 1] | lead.fold1) == lead.c1) &&
          confirm(i)) {
        return i;
      }
    }
    return kNone;
  }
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
template <Method kMethod = Method::kFastest>
bool FieldsContain(const uint8_t* card, std::string_view term) {
  if (term.empty()) return false;
  const uint8_t* block = card + kFieldBlockOffset;
  // The pass ends with the text of the Bemerkung, not with its capacity.
  const std::size_t remark = kRemark.offset - kFieldBlockOffset;
  const std::size_t size = remark + 1 + std::min<std::size_t>(block[remark], kRemark.capacity);
  return FindInSlots<kMethod>(term, block, size, CardFieldSlots{block}) != kNone;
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

}  // namespace musik::slot_search
