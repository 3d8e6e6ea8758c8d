/*
 * Terms are folded once when a matcher is built, so scans compare ready bytes; MatchTwoTerms
 * applies the same link rule but folds while comparing.
 */
#include "scan/terms.h"

namespace musik {

TermMatcher::TermMatcher(std::string_view term) : folded_(term) {
  for (char& c : folded_) c = static_cast<char>(terms_detail::kFold[static_cast<uint8_t>(c)]);
}

TwoTermMatcher::TwoTermMatcher(const SearchTerms& terms)
    : term1_(terms.term1),
      term2_(terms.term2),
      rule_(terms.term2.empty() ? Rule::kTerm1Only : terms.link == "ODER" ? Rule::kEither : Rule::kBoth) {}

// An empty term1 matches nothing: under "ODER" term2 alone decides, otherwise the result is false.
bool MatchTwoTerms(const SearchTerms& terms, std::string_view text) {
  if (terms.term2.empty()) return ContainsTerm(terms.term1, text);
  if (terms.link == "ODER") return ContainsTerm(terms.term1, text) || ContainsTerm(terms.term2, text);
  return ContainsTerm(terms.term1, text) && ContainsTerm(terms.term2, text);
}

}  // namespace musik
