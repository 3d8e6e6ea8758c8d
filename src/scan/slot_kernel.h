// The slot search: one or two terms searched in many length-prefixed texts of a block in one pass.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/terms.h"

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
// searched at once for places where the term's first byte stands and its last byte stands
// where the term would end (folded: a letter matches itself and its capital, which differ
// only in bit 0x20; any other byte only itself), 16 or 32 places per step, for one term or
// for either of two. Each such candidate is then confirmed against the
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

// The two bytes of a term that the candidate test compares: its first and its last (the
// same byte for a term of one). The last byte rejects most places where only the start
// of the term stands, as in a longer word that begins like it. A byte of the block
// matches c when (byte | fold) == c, where fold is 0x20 for a small letter c, else 0.
struct Lead {
  uint8_t c0, c1, fold0, fold1;
  std::size_t last;  // the offset of the last byte: the term's length - 1
};

[[gnu::always_inline]] inline Lead LeadOf(std::string_view term) {
  const auto* w = reinterpret_cast<const uint8_t*>(term.data());
  const auto letter_bit = [](uint8_t c) -> uint8_t { return c >= 'a' && c <= 'z' ? 0x20 : 0; };
  const std::size_t last = term.size() - 1;
  return {w[0], w[last], letter_bit(w[0]), letter_bit(w[last]), last};
}

// Whether the lead stands at block[i] (the caller knows that block[i + last] is in the block).
inline bool LeadAt(const Lead& l, const uint8_t* block, std::size_t i) {
  return (block[i] | l.fold0) == l.c0 && (block[i + l.last] | l.fold1) == l.c1;
}

// The leads of the terms searched together (one, or two for "either term"): a place is a
// candidate when it is one of any term. `width` is the longest term, the bytes from a
// step's last start to the end of what the step reads.
template <std::size_t kTerms>
struct Leads {
  std::array<Lead, kTerms> of;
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
// shorter than one step is left to a narrower method, i unchanged. Starts before `skip`
// are passed over (confirm turns them down; the full steps jump past them).

#if defined(__SSE2__)
// A lead's bytes in every lane of a vector, and the offset of its last byte.
struct Sse2Lead {
  __m128i t0, t1, f0, f1;
  std::size_t last;
};

inline Sse2Lead Sse2LeadOf(const Lead& l) {
  return {_mm_set1_epi8(static_cast<char>(l.c0)), _mm_set1_epi8(static_cast<char>(l.c1)),
          _mm_set1_epi8(static_cast<char>(l.fold0)), _mm_set1_epi8(static_cast<char>(l.fold1)), l.last};
}

// The leads of one or two terms (b only for two), spelt out so that they stay in registers.
template <std::size_t kTerms>
struct Sse2Leads {
  explicit Sse2Leads(const Leads<kTerms>& leads) : a(Sse2LeadOf(leads.of[0])), b(Sse2LeadOf(leads.of[kTerms - 1])) {}
  Sse2Lead a, b;
};

inline __m128i Sse2Matches(const uint8_t* p, const Sse2Lead& l) {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + l.last));
  return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, l.f0), l.t0), _mm_cmpeq_epi8(_mm_or_si128(last, l.f1), l.t1));
}

template <std::size_t kTerms>
inline __m128i Sse2Candidates(const uint8_t* p, const Sse2Leads<kTerms>& v) {
  if constexpr (kTerms == 1) {
    // A term of one byte: its first byte is its last.
    if (v.a.last == 0) return _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), v.a.f0), v.a.t0);
    return Sse2Matches(p, v.a);
  } else {
    return _mm_or_si128(Sse2Matches(p, v.a), Sse2Matches(p, v.b));
  }
}

inline unsigned Sse2Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

template <std::size_t kTerms, class Confirm>
std::size_t Sse2Steps(const uint8_t* block, std::size_t size, const Leads<kTerms>& leads, std::size_t& i,
                      const Confirm& confirm, const std::size_t& skip) {
  constexpr std::size_t kStep = 16;
  if (size + 1 < kStep + leads.width) return kNone;
  const std::size_t last_step = size + 1 - kStep - leads.width;
  const Sse2Leads<kTerms> v(leads);
  for (; i + kStep <= last_step; i += 2 * kStep) {
    const __m128i e0 = Sse2Candidates(block + i, v);
    const __m128i e1 = Sse2Candidates(block + i + kStep, v);
    if (Sse2Mask(_mm_or_si128(e0, e1)) == 0) continue;
    const unsigned both = Sse2Mask(e0) | Sse2Mask(e1) << kStep;
    if (const std::size_t j = FirstConfirmed(both, i, 1, confirm); j != kNone) return j;
    if (skip > i + 2 * kStep) i = skip - 2 * kStep;
  }
  if (i <= last_step) {
    const std::size_t j = FirstConfirmed(Sse2Mask(Sse2Candidates(block + i, v)), i, 1, confirm);
    if (j != kNone) return j;
    i += kStep;
  }
  const std::size_t starts = last_step + kStep;
  if (i >= starts) return kNone;
  const unsigned rest = Sse2Mask(Sse2Candidates(block + last_step, v)) >> (i - last_step);
  const std::size_t from = i;
  i = starts;
  return FirstConfirmed(rest, from, 1, confirm);
}
#endif

#if defined(MUSIK_SLOT_SEARCH_AVX2)
struct Avx2Lead {
  __m256i t0, t1, f0, f1;
  std::size_t last;
};

__attribute__((target("avx2"))) inline Avx2Lead Avx2LeadOf(const Lead& l) {
  return {_mm256_set1_epi8(static_cast<char>(l.c0)), _mm256_set1_epi8(static_cast<char>(l.c1)),
          _mm256_set1_epi8(static_cast<char>(l.fold0)), _mm256_set1_epi8(static_cast<char>(l.fold1)), l.last};
}

template <std::size_t kTerms>
struct Avx2Leads {
  __attribute__((target("avx2"))) explicit Avx2Leads(const Leads<kTerms>& leads)
      : a(Avx2LeadOf(leads.of[0])), b(Avx2LeadOf(leads.of[kTerms - 1])) {}
  Avx2Lead a, b;
};

__attribute__((target("avx2"))) inline __m256i Avx2Matches(const uint8_t* p, const Avx2Lead& l) {
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + l.last));
  return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(first, l.f0), l.t0),
                          _mm256_cmpeq_epi8(_mm256_or_si256(last, l.f1), l.t1));
}

template <std::size_t kTerms>
__attribute__((target("avx2"))) inline __m256i Avx2Candidates(const uint8_t* p, const Avx2Leads<kTerms>& v) {
  if constexpr (kTerms == 1) {
    if (v.a.last == 0) {
      return _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), v.a.f0), v.a.t0);
    }
    return Avx2Matches(p, v.a);
  } else {
    return _mm256_or_si256(Avx2Matches(p, v.a), Avx2Matches(p, v.b));
  }
}

__attribute__((target("avx2"))) inline uint32_t Avx2Mask(__m256i v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

template <std::size_t kTerms, class Confirm>
__attribute__((target("avx2"))) std::size_t Avx2Steps(const uint8_t* block, std::size_t size,
                                                       const Leads<kTerms>& leads, std::size_t& i,
                                                       const Confirm& confirm, const std::size_t& skip) {
  constexpr std::size_t kStep = 32;
  if (size + 1 < kStep + leads.width) return kNone;
  const std::size_t last_step = size + 1 - kStep - leads.width;
  const Avx2Leads<kTerms> v(leads);
  for (; i + kStep <= last_step; i += 2 * kStep) {
    const __m256i e0 = Avx2Candidates(block + i, v);
    const __m256i e1 = Avx2Candidates(block + i + kStep, v);
    const __m256i any = _mm256_or_si256(e0, e1);
    if (_mm256_testz_si256(any, any)) continue;
    const uint64_t both = Avx2Mask(e0) | uint64_t{Avx2Mask(e1)} << kStep;
    if (const std::size_t j = FirstConfirmed(both, i, 1, confirm); j != kNone) return j;
    if (skip > i + 2 * kStep) i = skip - 2 * kStep;
  }
  if (i <= last_step) {
    const std::size_t j = FirstConfirmed(Avx2Mask(Avx2Candidates(block + i, v)), i, 1, confirm);
    if (j != kNone) return j;
    i += kStep;
  }
  const std::size_t starts = last_step + kStep;
  if (i >= starts) return kNone;
  const uint32_t rest = Avx2Mask(Avx2Candidates(block + last_step, v)) >> (i - last_step);
  const std::size_t from = i;
  i = starts;
  return FirstConfirmed(rest, from, 1, confirm);
}
#endif

// 8 bytes per step in a 64-bit word; the high bit of each byte marks a start.
template <std::size_t kTerms, class Confirm>
std::size_t WordSteps(const uint8_t* block, std::size_t size, const Leads<kTerms>& leads, std::size_t& i,
                      const Confirm& confirm, const std::size_t& skip) {
  constexpr std::size_t kStep = 8;
  if (size + 1 < kStep + leads.width) return kNone;
  const std::size_t last_step = size + 1 - kStep - leads.width;
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  // The high bit of each byte of y that is zero, exactly (no carries between bytes).
  const auto zero_bytes = [](uint64_t y) { return ~(((y & kLow7) + kLow7) | y | kLow7); };
  const auto candidates_at = [&](std::size_t at) {
    uint64_t any = 0;
    for (const Lead& l : leads.of) {
      uint64_t x0, x1;
      std::memcpy(&x0, block + at, 8);
      std::memcpy(&x1, block + at + l.last, 8);
      any |= zero_bytes((x0 | kOnes * l.fold0) ^ (kOnes * l.c0)) & zero_bytes((x1 | kOnes * l.fold1) ^ (kOnes * l.c1));
    }
    return any;
  };
  for (; i <= last_step; i += kStep) {
    if (const std::size_t j = FirstConfirmed(candidates_at(i), i, 8, confirm); j != kNone) return j;
    if (skip > i + kStep) i = skip - kStep;
  }
  const std::size_t starts = last_step + kStep;
  if (i >= starts) return kNone;
  const uint64_t rest = candidates_at(last_step) >> ((i - last_step) * 8);
  const std::size_t from = i;
  i = starts;
  return FirstConfirmed(rest, from, 8, confirm);
}

// The first offset of block[0, size) where one of the folded terms, each non-empty and no
// longer than the block, occurs inside the text of its slot, or kNone. accept(offset) is
// called with each such offset: kNone takes it (AcceptFirst, the default); an offset past
// it lets the search go on from there, so that one pass finds every place wanted.
struct AcceptFirst {
  std::size_t operator()(std::size_t) const { return kNone; }
};

template <Method kMethod, std::size_t kTerms, class SlotOf, class Accept = AcceptFirst>
[[gnu::always_inline]] inline std::size_t FindFirstOf(const std::array<std::string_view, kTerms>& terms, const uint8_t* block, std::size_t size,
                        const SlotOf& slot_of, const Accept& accept = {}) {
  Leads<kTerms> leads{{}, 1};
  for (std::size_t t = 0; t < kTerms; ++t) {
    leads.of[t] = LeadOf(terms[t]);
    leads.width = std::max(leads.width, terms[t].size());
  }
  const auto& fold = terms_detail::kFold;
  // Whether term t starts at i: its lead (with two terms a candidate may be the other's),
  // the bytes between, which mostly fail at the first, then the slot, which takes a few
  // lookups.
  const auto starts_at = [&](std::size_t t, std::size_t i) {
    const std::size_t m = terms[t].size();
    if (kTerms > 1 && (i + m > size || !LeadAt(leads.of[t], block, i))) return false;
    const auto* w = reinterpret_cast<const uint8_t*>(terms[t].data());
    for (std::size_t k = 1; k + 1 < m; ++k) {
      if (fold[block[i + k]] != w[k]) return false;
    }
    const Slot s = slot_of(i);
    return i >= s.begin && i + m <= s.begin + s.length;
  };
  // A start that accept passes over moves `skip` past it, and the search goes on there.
  std::size_t skip = 0;
  const auto confirm = [&](std::size_t i) {
    if (i < skip) return false;
    for (std::size_t t = 0; t < kTerms; ++t) {
      if (!starts_at(t, i)) continue;
      const std::size_t resume = accept(i);
      if (resume == kNone) return true;
      skip = resume;
      return false;
    }
    return false;
  };
  std::size_t i = 0;
  std::size_t found = kNone;
#if defined(MUSIK_SLOT_SEARCH_AVX2)
  if constexpr (kMethod == Method::kAvx2) found = Avx2Steps(block, size, leads, i, confirm, skip);
#endif
#if defined(__SSE2__)
  if constexpr (kMethod == Method::kAvx2 || kMethod == Method::kSse2) {
    if (found == kNone) found = Sse2Steps(block, size, leads, i, confirm, skip);
  }
#endif
  if constexpr (kMethod == Method::kWords) found = WordSteps(block, size, leads, i, confirm, skip);
  if (found != kNone) return found;
  // What no step covered, one start at a time (with two terms, confirm tests their leads).
  for (const std::size_t starts = size + 1 - (kTerms == 1 ? leads.width : 1); i < starts; ++i) {
    if ((kTerms > 1 || LeadAt(leads.of[0], block, i)) && confirm(i)) return i;
  }
  return kNone;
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
    if (term.empty() || term.size() > size) return kNone;
    return detail::FindFirstOf<kMethod, 1>({term}, block, size, slot_of);
  }
}

// The first offset where either folded term occurs inside the text of its slot, found in
// one pass (an empty term, or one longer than the block, is found nowhere), or kNone.
template <Method kMethod = Method::kFastest, class SlotOf>
std::size_t FindEitherInSlots(std::string_view a, std::string_view b, const uint8_t* block, std::size_t size,
                              const SlotOf& slot_of) {
  if constexpr (kMethod == Method::kFastest) {
    switch (ChosenMethod()) {
      case Method::kAvx2: return FindEitherInSlots<Method::kAvx2>(a, b, block, size, slot_of);
      case Method::kWords: return FindEitherInSlots<Method::kWords>(a, b, block, size, slot_of);
      case Method::kBytes: return FindEitherInSlots<Method::kBytes>(a, b, block, size, slot_of);
      default: return FindEitherInSlots<kBest>(a, b, block, size, slot_of);
    }
  } else {
    const bool has_a = !a.empty() && a.size() <= size;
    const bool has_b = !b.empty() && b.size() <= size;
    if (!has_a || !has_b) return FindInSlots<kMethod>(has_a ? a : b, block, size, slot_of);
    return detail::FindFirstOf<kMethod, 2>({a, b}, block, size, slot_of);
  }
}

}  // namespace musik::slot_search
