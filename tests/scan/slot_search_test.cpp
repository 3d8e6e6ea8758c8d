#include "scan/slot_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scan/scan.h"
#include "store/card_database.h"
#include "store/record_file.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using slot_search::Method;

// Few distinct bytes, so that partial matches are frequent: letters in both cases, umlauts
// and "ß" in both forms (which folding leaves alone), digits, blanks and punctuation.
const std::string kAlphabet = "abeABE\xE4\xC4\xF6\xD6\xDF" "01 ,:";

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  std::string Text(std::size_t max_length) {
    std::string s(Below(max_length + 1), ' ');
    for (char& c : s) c = kAlphabet[Below(kAlphabet.size())];
    return s;
  }
  // A stored text slot: the text, then either zeros or stale bytes; now and then a length
  // byte above the capacity, as in a damaged file.
  void Slot(uint8_t* slot, std::size_t capacity) {
    const std::string text = Text(OneIn(4) ? capacity : capacity / 3);
    for (std::size_t i = 1; i <= capacity; ++i) {
      slot[i] = i <= text.size() ? static_cast<uint8_t>(text[i - 1]) : OneIn(3) ? kAlphabet[Below(kAlphabet.size())] : 0;
    }
    slot[0] = OneIn(20) ? static_cast<uint8_t>(capacity + 1 + Below(255 - capacity)) : static_cast<uint8_t>(text.size());
  }
  std::vector<uint8_t> Card() {
    std::vector<uint8_t> card(CardRecord::kSize, 0);
    for (const FieldLayout& l : kCardFieldLayouts) Slot(&card[l.offset], l.capacity);
    return card;
  }
  std::vector<uint8_t> Tracks() {
    std::vector<uint8_t> tracks(TrackListRecord::kSize, 0);
    for (int r = 1; r <= TrackListRecord::kMaxRows; ++r) {
      Slot(&tracks[TrackTitleOffset(r)], TrackListRecord::kTitleCapacity);
      Slot(&tracks[TrackPerformerOffset(r)], TrackListRecord::kPerformerCapacity);
      Slot(&tracks[TrackTimeOffset(r)], TrackListRecord::kTimeCapacity);
    }
    // Mostly a few rows, sometimes many, a count outside 0..100 now and then.
    const int rows = OneIn(10) ? static_cast<int>(Below(101)) : static_cast<int>(Below(6));
    PutInt16(tracks.data(), OneIn(25) ? static_cast<int16_t>(OneIn(2) ? -3 : 250) : static_cast<int16_t>(rows));
    return tracks;
  }
  std::vector<uint8_t> Entries(std::size_t count) {
    std::vector<uint8_t> entries(count * IndexEntry::kSize, 0);
    for (std::size_t e = 0; e < count; ++e) {
      uint8_t* entry = &entries[e * IndexEntry::kSize];
      Slot(entry, IndexEntry::kKeyCapacity);
      // Record numbers whose bytes look like letters, which must never count as key text.
      for (std::size_t b = IndexEntry::kRecordNumberOffset; b < IndexEntry::kSize; ++b) {
        entry[b] = kAlphabet[Below(kAlphabet.size())];
      }
    }
    return entries;
  }
  // A term for a block: empty, short, long, a piece of a text, a piece of raw bytes
  // (which may run over a length byte into the next slot), each now and then in other
  // letter cases (umlauts included, whose case does matter).
  std::string Term(const std::vector<uint8_t>& block) {
    std::string term;
    switch (Below(6)) {
      case 0: term = OneIn(3) ? "" : Text(2); break;
      case 1: term = Text(Below(255) + 1); break;
      case 2:
      case 3: {
        const std::size_t from = Below(block.size());
        term.assign(reinterpret_cast<const char*>(&block[from]), std::min(block.size() - from, 1 + Below(12)));
        break;
      }
      default: term = Text(6); break;
    }
    for (char& c : term) {
      if (!OneIn(3)) continue;
      const auto u = static_cast<unsigned char>(c);
      if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 32);
      else if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 32);
    }
    return term;
  }

 private:
  std::mt19937 rng_;
};

// The simple rules the block search must agree with: every text tested on its own.
bool CardHolds(const std::vector<uint8_t>& card, const std::string& term) {
  const CardRecord decoded = DecodeCard(std::span<const uint8_t, CardRecord::kSize>(card.data(), CardRecord::kSize));
  for (const std::string& field : decoded.fields) {
    if (ContainsTerm(term, field)) return true;
  }
  return false;
}

bool TracksHold(const std::vector<uint8_t>& tracks, const std::string& term) {
  const TrackListRecord decoded =
      DecodeTrackList(std::span<const uint8_t, TrackListRecord::kSize>(tracks.data(), TrackListRecord::kSize));
  for (int r = 1; r <= decoded.row_count; ++r) {
    if (ContainsTerm(term, decoded.row(r).titel) || ContainsTerm(term, decoded.row(r).interpret)) return true;
  }
  return false;
}

// The first key the two terms and their link match, each key tested on its own.
std::size_t FirstKeyHolding(const std::vector<uint8_t>& entries, const SearchTerms& terms) {
  for (std::size_t e = 0; e * IndexEntry::kSize < entries.size(); ++e) {
    if (MatchTwoTerms(terms, GetTextView(&entries[e * IndexEntry::kSize], IndexEntry::kKeyCapacity))) return e;
  }
  return slot_search::kNone;
}

template <Method kMethod>
void CompareWithEachText(unsigned seed) {
  Generator g(seed);
  int hits = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::vector<uint8_t> card = g.Card();
    const std::vector<uint8_t> tracks = g.Tracks();
    const std::vector<uint8_t> entries = g.Entries(1 + g.Below(40));
    for (int t = 0; t < 4; ++t) {
      const std::string card_term = g.Term(card);
      const bool expected = CardHolds(card, card_term);
      hits += expected ? 1 : 0;
      ASSERT_EQ(slot_search::FieldsContain<kMethod>(card.data(), TermMatcher(card_term).folded()), expected)
          << "card, term '" << card_term << "', round " << round;

      const std::string track_term = g.Term(tracks);
      const int rows = ClampRowCount(GetInt16(tracks.data()));
      ASSERT_EQ(slot_search::RowsContain<kMethod>(tracks.data(), rows, TermMatcher(track_term).folded()),
                TracksHold(tracks, track_term))
          << "tracks, term '" << track_term << "', round " << round;

      // The same term in a run of cards: the cards that FieldsContain accepts one by one.
      std::vector<uint8_t> run = card;
      std::vector<std::size_t> expected_cards;
      for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0) {
          const std::vector<uint8_t> more = g.Card();
          run.insert(run.end(), more.begin(), more.end());
        }
        if (CardHolds({run.end() - CardRecord::kSize, run.end()}, card_term)) expected_cards.push_back(k);
      }
      std::vector<std::size_t> found_cards;
      slot_search::ForEachCardContaining<kMethod>(run.data(), 4, TermMatcher(card_term).folded(),
                                                  [&](std::size_t k) { found_cards.push_back(k); });
      ASSERT_EQ(found_cards, expected_cards) << "run of cards, term '" << card_term << "', round " << round;

      const std::string key_term = g.Term(entries);
      const std::size_t keys = entries.size() / IndexEntry::kSize;
      ASSERT_EQ(slot_search::FirstKeyContaining<kMethod>(entries.data(), keys, TermMatcher(key_term).folded()),
                FirstKeyHolding(entries, {key_term, "UND", ""}))
          << "keys, term '" << key_term << "', round " << round;
      const std::string other = g.Term(entries);
      const TermMatcher a_matcher(key_term), b_matcher(other);
      const std::string_view a = a_matcher.folded(), b = b_matcher.folded();
      ASSERT_EQ(slot_search::FirstKeyContainingEither<kMethod>(entries.data(), keys, a, b),
                FirstKeyHolding(entries, {key_term, "ODER", other}))
          << "keys, '" << key_term << "' ODER '" << other << "', round " << round;
      ASSERT_EQ(slot_search::FirstKeyContainingBoth<kMethod>(entries.data(), keys, a, b),
                other.empty() ? slot_search::kNone : FirstKeyHolding(entries, {key_term, "UND", other}))
          << "keys, '" << key_term << "' UND '" << other << "', round " << round;
    }
  }
  EXPECT_GT(hits, 1000);  // the terms find something often enough to prove the hits too
}

// Each way of finding candidates gives exactly the hits of testing each text with ContainsTerm.
TEST(SlotSearchTest, HitsAreThoseOfEachTextAlone) {
  if (slot_search::HasAvx2()) CompareWithEachText<Method::kAvx2>(4);
#if defined(__SSE2__)
  CompareWithEachText<Method::kSse2>(1);
#endif
  CompareWithEachText<Method::kWords>(2);
  CompareWithEachText<Method::kBytes>(3);
}

// The methods the scans can be made to use on this processor, the one chosen first.
std::vector<Method> MethodsToCompare() {
  std::vector<Method> methods{slot_search::ChosenMethod()};
  for (const Method m : {Method::kAvx2, Method::kSse2, Method::kWords, Method::kBytes}) {
    if (m == methods.front() || (m == Method::kAvx2 && !slot_search::HasAvx2())) continue;
#if !defined(__SSE2__)
    if (m == Method::kSse2) continue;
#endif
    methods.push_back(m);
  }
  return methods;
}

class SlotSearchScanTest : public testing::TempDirTest {};

// The searches over a generated database with stale bytes and damaged lengths find the
// positions that testing each field, row or key on its own finds, in title order, from
// the start and from other positions; long walks test the files front to back.
TEST_F(SlotSearchScanTest, SearchesFindWhatEachTextAloneFinds) {
  constexpr int kCards = 3000;
  const CardDatabase db = DatabasePathsFor(Path("diff.MUS"));
  Generator g(7);
  std::vector<std::vector<uint8_t>> cards;
  std::vector<std::vector<uint8_t>> tracks;
  std::vector<uint8_t> all_cards;
  std::vector<uint8_t> all_tracks;
  for (int r = 0; r < kCards; ++r) {
    cards.push_back(g.Card());
    tracks.push_back(g.Tracks());
    all_cards.insert(all_cards.end(), cards.back().begin(), cards.back().end());
    all_tracks.insert(all_tracks.end(), tracks.back().begin(), tracks.back().end());
  }
  std::vector<uint8_t> entries = g.Entries(kCards);
  std::vector<int32_t> record_at(kCards);
  for (int p = 0; p < kCards; ++p) {
    record_at[p] = static_cast<int32_t>((p * 7919) % kCards);  // not in record order
    PutInt32(&entries[p * IndexEntry::kSize + IndexEntry::kRecordNumberOffset], record_at[p]);
  }
  RecordFile(db.mus, CardRecord::kSize, RecordFile::Mode::Create).WriteBlock(0, kCards, all_cards);
  RecordFile(db.dat, TrackListRecord::kSize, RecordFile::Mode::Create).WriteBlock(0, kCards, all_tracks);
  RecordFile(db.idx, IndexEntry::kSize, RecordFile::Mode::Create).WriteBlock(0, kCards, entries);
  const int32_t last = kCards - 1;

  // The first hits from a few starting points, each from a search of its own.
  std::vector<int32_t> starts{0, 1, kCards - 5};
  for (int k = 0; k < 5; ++k) starts.push_back(static_cast<int32_t>(g.Below(kCards)));
  const auto all_hits = [&](const auto& find_next) {
    std::vector<int32_t> hits;
    for (const int32_t from : starts) hits.push_back(find_next(from).value_or(-1));
    return hits;
  };
  const auto expected_hits = [&](const std::vector<int32_t>& every_hit) {
    std::vector<int32_t> hits;
    for (const int32_t from : starts) {
      const auto it = std::lower_bound(every_hit.begin(), every_hit.end(), from);
      hits.push_back(it == every_hit.end() ? -1 : *it);
    }
    return hits;
  };
  // 60 rounds with the method chosen at run time, then 20 with each other one it can choose.
  const std::vector<Method> methods = MethodsToCompare();
  for (int round = 0; round < 60 + 20 * (static_cast<int>(methods.size()) - 1); ++round) {
    slot_search::ChooseMethod(methods[round < 60 ? 0 : static_cast<std::size_t>(1 + (round - 60) / 20)]);
    SCOPED_TRACE("method " + std::to_string(static_cast<int>(slot_search::ChosenMethod())));
    const std::string term = g.Term(round % 2 == 0 ? cards[g.Below(kCards)] : tracks[g.Below(kCards)]);
    const std::string second = g.Term(entries);
    std::vector<int32_t> card_hits, track_hits, remark_hits, key_hits, key_both_hits, key_either_hits;
    for (int p = 0; p < kCards; ++p) {
      if (CardHolds(cards[record_at[p]], term)) card_hits.push_back(p);
      const FieldLayout remark = CardFieldLayout(CardField::Bemerkung);
      if (ContainsTerm(term, GetTextView(&cards[record_at[p]][remark.offset], remark.capacity))) remark_hits.push_back(p);
      if (TracksHold(tracks[record_at[p]], term)) track_hits.push_back(p);
      const std::string_view key = GetTextView(&entries[p * IndexEntry::kSize], IndexEntry::kKeyCapacity);
      if (MatchTwoTerms({term, "UND", ""}, key)) key_hits.push_back(p);
      if (MatchTwoTerms({second, "UND", term}, key)) key_both_hits.push_back(p);
      if (MatchTwoTerms({second, "ODER", term}, key)) key_either_hits.push_back(p);
    }
    EXPECT_EQ(all_hits([&](int32_t from) { return FindNextWholeCardMatch(db, last, from, term); }),
              expected_hits(card_hits))
        << term;
    EXPECT_EQ(all_hits([&](int32_t from) { return FindNextTrackListMatch(db, last, from, term); }),
              expected_hits(track_hits))
        << term;
    EXPECT_EQ(all_hits([&](int32_t from) {
                return FindNextFieldMatch(db, last, from, SearchedText::kBemerkung, {term, "UND", ""});
              }),
              expected_hits(remark_hits))
        << term;
    EXPECT_EQ(all_hits([&](int32_t from) {
                return FindNextFieldMatch(db, last, from, SearchedText::kKey, {term, "UND", ""});
              }),
              expected_hits(key_hits))
        << term;
    EXPECT_EQ(all_hits([&](int32_t from) {
                return FindNextFieldMatch(db, last, from, SearchedText::kKey, {second, "UND", term});
              }),
              expected_hits(key_both_hits))
        << second << " UND " << term;
    EXPECT_EQ(all_hits([&](int32_t from) {
                return FindNextFieldMatch(db, last, from, SearchedText::kKey, {second, "ODER", term});
              }),
              expected_hits(key_either_hits))
        << second << " ODER " << term;
  }
  slot_search::ChooseMethod(methods.front());
}

}  // namespace
}  // namespace musik
