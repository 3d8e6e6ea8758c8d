/*
 * Runs two tables of search cases: one term in a text, then two terms joined by a link word. Each
 * row is put to a free function and to a matcher prepared from the same terms, and both must give
 * the row's answer. The rows fix that ASCII letters match in either case, that bytes above ASCII
 * match only exactly, and that an empty term is found nowhere.
 */
#include "scan/terms.h"

#include <gtest/gtest.h>

#include <string>

namespace musik {
namespace {

// Only whether there is a hit counts, not where: "aab" in "aaab" is true because the match starts
// at the second letter, after the attempt at the first has failed.
struct TermCase {
  const char* name;
  std::string term;
  std::string text;
  // False for an empty term, although std::string::find would report one at position 0.
  bool contained;
};

// Umlauts in code page 1252: ä 0xE4, Ä 0xC4.
const TermCase kTermCases[] = {
    {"capitals fold", "beat", "BEATBOX", true},
    {"term capitals fold too", "BeAt", "beatbox", true},
    {"umlaut not folded", "\xE4pfel", "\xC4PFEL", false},
    {"capital umlaut not folded", "\xC4PFEL", "\xE4pfel", false},
    {"umlaut exact bytes", "\xE4pfel", "Brat\xE4pfel", true},
    {"digit in year", "9", "1990", true},
    {"digit in price", "9", "29,90", true},
    {"empty term", "", "irgendwas", false},
    {"empty term and text", "", "", false},
    {"term longer than text", "beatbox", "beat", false},
    {"term equals text", "Rock", "rock", true},
    {"at the end", "box", "beatbox", true},
    {"restart after partial match", "aab", "aaab", true},
    {"not contiguous", "rk", "rock", false},
    {"after the first eight bytes", "zq", "abcdefghijzq", true},
    {"across eight bytes", "zq", "abcdefgzq", true},
    {"capital late in long text", "q", "abcdefghijklmnopQ", true},
    {"'@' is not a capital of '`'", "`x", "abcdefgh@x", false},
    {"'[' is not a capital of '{'", "{a", "abcdefgh[A", false},
    {"0xC4 is not a capital of 0xE4 in long text", "\xE4", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", false},
    {"0xE4 found in long text", "\xE4", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xE4", true},
    {"blank counts", "a b", "ab", false},
};

TEST(ContainsTermTest, Table) {
  for (const TermCase& c : kTermCases) {
    EXPECT_EQ(ContainsTerm(c.term, c.text), c.contained) << c.name;
    EXPECT_EQ(TermMatcher(c.term).In(c.text), c.contained) << c.name << " (prepared)";
  }
}

struct TwoTermCase {
  const char* name;
  // First term, link, second term. With both terms filled, only the exact link "ODER" lets one
  // suffice; "oder", "ODER " and "" demand both, as "UND" does.
  SearchTerms terms;
  std::string text;
  bool matches;
};

// Under UND the two empty terms differ: an empty second term is ignored, so "rock" alone matches
// "Hardrock", while an empty first term gives false even though "xylophon" holds the second. With
// both empty nothing matches under either link.
const TwoTermCase kTwoTermCases[] = {
    {"both empty", {"", "UND", ""}, "irgendwas", false},
    {"both empty ODER", {"", "ODER", ""}, "", false},
    {"Term1 empty, Term2 x, UND", {"", "UND", "x"}, "xylophon", false},
    {"Term1 empty, Term2 x, ODER, x", {"", "ODER", "x"}, "Saxophon", true},
    {"Term1 empty, Term2 x, ODER, X", {"", "ODER", "x"}, "XYLOPHON", true},
    {"Term1 empty, Term2 x, ODER, no x", {"", "ODER", "x"}, "Trompete", false},
    {"Term2 empty with ODER: Term1 only", {"rock", "ODER", ""}, "pop", false},
    {"Term2 empty with ODER: Term1 matches", {"rock", "ODER", ""}, "Rock", true},
    {"Term2 empty with UND: Term1 matches", {"rock", "UND", ""}, "Hardrock", true},
    {"ODER, Term1 only", {"rock", "ODER", "pop"}, "Rock", true},
    {"ODER, Term2 only", {"rock", "ODER", "pop"}, "Pop", true},
    {"ODER, neither", {"rock", "ODER", "pop"}, "Jazz", false},
    {"UND, both", {"rock", "UND", "pop"}, "Pop und Rock", true},
    {"UND, Term1 only", {"rock", "UND", "pop"}, "Rock", false},
    {"UND, Term2 only", {"rock", "UND", "pop"}, "Pop", false},
    {"lower-case oder links with UND", {"rock", "oder", "pop"}, "Pop", false},
    {"lower-case oder, both", {"rock", "oder", "pop"}, "Rockpop", true},
    {"ODER with a blank links with UND", {"rock", "ODER ", "pop"}, "Pop", false},
    {"empty link links with UND", {"rock", "", "pop"}, "Rock", false},
};

TEST(MatchTwoTermsTest, Table) {
  for (const TwoTermCase& c : kTwoTermCases) {
    EXPECT_EQ(MatchTwoTerms(c.terms, c.text), c.matches) << c.name;
    EXPECT_EQ(TwoTermMatcher(c.terms).Matches(c.text), c.matches) << c.name << " (prepared)";
  }
}

}  // namespace
}  // namespace musik
