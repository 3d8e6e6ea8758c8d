// Search terms and the term tests of every search: ContainsTerm and the "UND"/"ODER" rule.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace musik {

// The input of the two-term dialog (code page 1252 bytes).
struct SearchTerms {
  std::string term1;
  std::string link;  // "UND" or "ODER"; anything but exactly "ODER" links with UND
  std::string term2;
  bool operator==(const SearchTerms&) const = default;
};

namespace terms_detail {

// Folding turns only 'A'..'Z' into 'a'..'z'; umlauts and every other byte stay as they are.
constexpr std::array<uint8_t, 256> MakeFoldTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[static_cast<std::size_t>(c)] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kFold = MakeFoldTable();

// Whether the folded term occurs in the folded text. kTermIsFolded: the term was folded
// beforehand (TermMatcher); otherwise each term byte is folded as it is compared.
// Candidates for the first byte are found eight text bytes at a time: a folded letter is
// matched by itself and by its capital, which differ only in bit 0x20; any other byte only
// by itself.
template <bool kTermIsFolded>
inline bool FindFolded(std::string_view term, std::string_view text) {
  const std::size_t m = term.size();
  const std::size_t n = text.size();
  if (m == 0 || m > n) return false;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const auto* w = reinterpret_cast<const uint8_t*>(term.data());
  const auto term_at = [w](std::size_t k) -> uint8_t { return kTermIsFolded ? w[k] : kFold[w[k]]; };
  const auto rest_matches = [&](std::size_t i) {
    for (std::size_t k = 1; k < m; ++k) {
      if (kFold[t[i + k]] != term_at(k)) return false;
    }
    return true;
  };
  const uint8_t first = term_at(0);
  const std::size_t last_start = n - m;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t case_bits = first >= 'a' && first <= 'z' ? kOnes * 0x20 : 0;
    const uint64_t pattern = kOnes * first;
    for (; i + 8 <= n && i <= last_start; i += 8) {
      uint64_t x;
      std::memcpy(&x, t + i, 8);
      const uint64_t y = (x | case_bits) ^ pattern;                // zero bytes are candidates
      uint64_t candidates = ~(((y & kLow7) + kLow7) | y | kLow7);  // high bit of each zero byte
      while (candidates != 0) {
        const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(candidates) >> 3);
        if (j > last_start) return false;
        if (rest_matches(j)) return true;
        candidates &= candidates - 1;
      }
    }
  }
  for (; i <= last_start; ++i) {
    if (kFold[t[i]] == first && rest_matches(i)) return true;
  }
  return false;
}

}  // namespace terms_detail

// A term prepared for many tests: folded once, then tested against texts without
// allocating.
class TermMatcher {
 public:
  explicit TermMatcher(std::string_view term);
  // True when the term is not empty and occurs in the folded text.
  bool In(std::string_view text) const { return terms_detail::FindFolded<true>(folded_, text); }
  bool empty() const { return folded_.empty(); }
  std::string_view folded() const { return folded_; }

 private:
  std::string folded_;
};

// True when the non-empty term, folded, occurs contiguously in the folded text.
inline bool ContainsTerm(std::string_view term, std::string_view text) {
  return terms_detail::FindFolded<false>(term, text);
}

// Two terms and their link, prepared once for a scan.
class TwoTermMatcher {
 public:
  explicit TwoTermMatcher(const SearchTerms& terms);
  // Term2 empty: Term1 alone. Link exactly "ODER": Term1 or Term2. Else: both.
  // Term1 is always tested first and the second test is skipped when it cannot matter.
  bool Matches(std::string_view text) const {
    switch (rule_) {
      case Rule::kTerm1Only: return term1_.In(text);
      case Rule::kEither: return term1_.In(text) || term2_.In(text);
      case Rule::kBoth: return term1_.In(text) && term2_.In(text);
    }
    return false;
  }

  enum class Rule { kTerm1Only, kEither, kBoth };
  Rule rule() const { return rule_; }
  const TermMatcher& term1() const { return term1_; }
  const TermMatcher& term2() const { return term2_; }

 private:
  TermMatcher term1_;
  TermMatcher term2_;
  Rule rule_;
};

bool MatchTwoTerms(const SearchTerms& terms, std::string_view text);

}  // namespace musik
