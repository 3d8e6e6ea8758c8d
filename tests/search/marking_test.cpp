#include "search/marking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::BuildDatabase;
using testing::IoCodeOf;
using testing::ReadBytes;
using testing::TestCard;
using testing::WriteBytes;

class MarkingTest : public testing::TempDirTest {
 protected:
  // The stored flags in index order.
  std::vector<int16_t> Flags() const {
    std::vector<int16_t> flags;
    const int32_t last = ReadLastIndex(db_);
    for (int32_t p = 0; p <= last; ++p) flags.push_back(ReadCard(db_, ReadIndexEntry(db_, p).record_number).marked);
    return flags;
  }
  CardDatabase Build(const std::vector<TestCard>& cards) { return db_ = BuildDatabase(Path("m.MUS"), cards); }

  CardDatabase db_;
};

TEST_F(MarkingTest, SetCardMarkRewritesOnlyTheFlagOfTheCardAtThePosition) {
  Build({{"Adagio", 2}, {"Blues", 0}, {"Zugabe", 1}});
  // Bytes past a text's length are kept as they are, not cleaned.
  std::vector<uint8_t> mus = ReadBytes(db_.mus);
  mus[0 * CardRecord::kSize + 300] = 0xAB;
  WriteBytes(db_.mus, mus);
  mus[0 * CardRecord::kSize] = 1;  // position 1 is record 0

  const CardRecord held = SetCardMark(db_, 1, kMarked);
  EXPECT_EQ(held.marked, 1);
  EXPECT_EQ(held[CardField::Titel], "Blues");
  EXPECT_EQ(ReadBytes(db_.mus), mus);

  SetCardMark(db_, 1, kNotMarked);
  mus[0] = 0;
  EXPECT_EQ(ReadBytes(db_.mus), mus);
}

TEST_F(MarkingTest, FindMarkedCardNeverWrapsAndNeverTestsTheCurrentCard) {
  struct Case {
    std::vector<int16_t> flags;
    int32_t current;
    bool forward;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {{1, 0, 0, 1, 0}, 0, true, 3},              // skips the unmarked cards
      {{1, 0, 0, 1, 0}, 3, true, std::nullopt},   // no wrap-around to position 0
      {{1, 0, 0, 1, 0}, 3, false, 0},
      {{1, 0, 0, 1, 1}, 4, true, std::nullopt},   // forward on the last card
      {{1, 1, 0, 0, 0}, 0, false, std::nullopt},  // backward on the first card
      {{0, 0, 1, 0, 0}, 2, true, std::nullopt},   // the current card is the only marked one
      {{0, 0, 1, 0, 0}, 2, false, std::nullopt},
      {{0, 2, -1, 0, 1}, 0, true, 4},             // only the flag 1 counts as marked
  };
  for (const Case& c : cases) {
    std::vector<TestCard> cards;
    for (std::size_t i = 0; i < c.flags.size(); ++i) {
      // Record numbers run against the index order.
      cards.push_back({std::string(1, static_cast<char>('A' + i)), static_cast<int32_t>(c.flags.size() - 1 - i), {},
                       c.flags[i]});
    }
    Build(cards);
    EXPECT_EQ(FindMarkedCard(db_, ReadLastIndex(db_), c.current, c.forward), c.expected)
        << "current " << c.current << (c.forward ? " forward" : " backward");
  }
}

// Four cards whose fields differ; the second is marked already.
class MarkByFieldTest : public MarkingTest {
 protected:
  void SetUp() override {
    MarkingTest::SetUp();
    Build({{"Blues Rock Live", 3}, {"Jazz Abend", 0, {}, 1}, {"Pop Sommer", 1}, {"Rock Ballads", 2}});
    Edit(3, [](CardRecord& c) {
      c[CardField::Herausgeber] = "Tonhaus";
      c[CardField::Jahr] = "1990";
      c[CardField::Art] = "LP";
      c[CardField::Klassifizierung] = "Klassik";
      c[CardField::Bemerkung] = "verliehen an Peter";
      // Edited after entry: the index still holds the old title.
      c[CardField::Titel] = "Neuer Titel";
    });
  }
  template <class Change>
  void Edit(int32_t record, const Change& change) {
    CardRecord card = ReadCard(db_, record);
    change(card);
    WriteCard(db_, record, card, false);
  }
};

TEST_F(MarkByFieldTest, MarksMatchingCardsAndKeepsEarlierMarks) {
  struct Case {
    SearchedText which;
    SearchTerms terms;
    std::vector<int16_t> flags;
    int32_t written;
  };
  const Case cases[] = {
      {SearchedText::kKey, {"rock", "ODER", "pop"}, {1, 1, 1, 1}, 3},
      {SearchedText::kKey, {"rock", "UND", "live"}, {1, 1, 0, 0}, 1},
      {SearchedText::kKey, {"ROCK", "oder", "b"}, {1, 1, 0, 1}, 2},  // "oder" links with UND
      {SearchedText::kKey, {"", "UND", ""}, {0, 1, 0, 0}, 0},
      {SearchedText::kKey, {"neuer", "UND", ""}, {0, 1, 0, 0}, 0},      // the edited title is not the key
      {SearchedText::kKey, {"blues", "UND", ""}, {1, 1, 0, 0}, 1},      // the old title is
      {SearchedText::kHerausgeber, {"tonh", "UND", ""}, {1, 1, 0, 0}, 1},
      {SearchedText::kJahr, {"199", "UND", ""}, {1, 1, 0, 0}, 1},
      {SearchedText::kArt, {"lp", "UND", ""}, {1, 1, 0, 0}, 1},
      {SearchedText::kKlassifizierung, {"klass", "UND", ""}, {1, 1, 0, 0}, 1},
      {SearchedText::kBemerkung, {"peter", "UND", ""}, {1, 1, 0, 0}, 1},
      {SearchedText::kBemerkung, {"jazz", "UND", ""}, {0, 1, 0, 0}, 0},
  };
  const std::vector<uint8_t> before = ReadBytes(db_.mus);
  const std::vector<uint8_t> index = ReadBytes(db_.idx);
  for (const Case& c : cases) {
    WriteBytes(db_.mus, before);
    EXPECT_EQ(MarkByField(db_, ReadLastIndex(db_), c.which, c.terms), c.written) << c.terms.term1;
    EXPECT_EQ(Flags(), c.flags) << c.terms.term1;
    EXPECT_EQ(ReadBytes(db_.idx), index);
  }
}

TEST_F(MarkingTest, MarkByTrackListWritesACardOnceAndTestsTitleAndPerformerOnly) {
  Build({{"Adagio", 1, {{"Rock 1", "Anna", "3:00"}, {"Rock 2", "Anna", "3:00"}, {"Rock 3", "Rockband", "3:00"}}},
         {"Blues", 2, {{"Eins", "Rocky", "3:00"}}},
         {"Chor", 0, {{"Zwei", "Bert", "rock"}}},
         {"Dur", 3, {}}});
  // A card with no rows is never marked, whatever its stale rows hold.
  TrackListRecord stale = ReadTrackList(db_, 3);
  stale.row(1) = {"Rock", "Rock", "Rock"};
  WriteTrackList(db_, 3, stale, false);
  const std::vector<uint8_t> tracks = ReadBytes(db_.dat);

  // One write per marked card: a third write would fail.
  InjectWriteFault(3, kDiskFull);
  const int32_t written = MarkByTrackList(db_, ReadLastIndex(db_), "ROCK");
  InjectWriteFault(0, 0);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(Flags(), (std::vector<int16_t>{1, 1, 0, 0}));
  EXPECT_EQ(ReadBytes(db_.dat), tracks);

  EXPECT_EQ(MarkByTrackList(db_, ReadLastIndex(db_), ""), 0);
}

// A reference for SetAllMarks: every position in index order, one card at a time.
std::vector<uint8_t> RewriteOneByOne(std::vector<uint8_t> mus, const std::vector<int32_t>& index, MarkChange change) {
  for (const int32_t r : index) {
    uint8_t* card = mus.data() + static_cast<std::size_t>(r) * CardRecord::kSize;
    const int16_t old = GetInt16(card);
    PutInt16(card, change == MarkChange::kClear ? 0 : change == MarkChange::kSet ? 1 : (old == 0 ? 1 : 0));
  }
  return mus;
}

TEST_F(MarkingTest, SetAllMarksLeavesTheBytesOfRewritingEachCardInIndexOrder) {
  // 3000 records over several blocks, arbitrary bytes and flags, a file end inside a record,
  // records the index does not name and records it names twice.
  std::mt19937 rng(7);
  std::vector<uint8_t> mus(3000 * CardRecord::kSize + 100);
  for (uint8_t& b : mus) b = static_cast<uint8_t>(rng());
  for (std::size_t r = 0; r < 3000; ++r) {
    const int16_t flags[] = {0, 1, 2, -1};
    PutInt16(mus.data() + r * CardRecord::kSize, flags[rng() % 4]);
  }
  std::vector<int32_t> index;
  for (int i = 0; i < 2500; ++i) index.push_back(static_cast<int32_t>(rng() % 2900));
  db_ = DatabasePathsFor(Path("m.MUS"));
  WriteBytes(db_.mus, mus);
  for (std::size_t p = 0; p < index.size(); ++p) WriteIndexEntry(db_, static_cast<int64_t>(p), {"x", index[p]}, true);
  WriteLastIndex(db_, static_cast<int32_t>(index.size()) - 1, true);

  for (const MarkChange change : {MarkChange::kClear, MarkChange::kSet, MarkChange::kInvert}) {
    WriteBytes(db_.mus, mus);
    SetAllMarks(db_, ReadLastIndex(db_), change);
    EXPECT_EQ(ReadBytes(db_.mus), RewriteOneByOne(mus, index, change)) << static_cast<int>(change);
  }
}

// A database of 3000 records of arbitrary bytes with a file end inside a record, an index
// of 2500 entries naming some records twice and others not at all; texts of a few letters so
// that a search hits often. Returns the record number of each position.
std::vector<int32_t> WriteArbitraryDatabase(const CardDatabase& db, std::mt19937& rng, std::vector<uint8_t>& mus) {
  const char letters[] = {'a', 'b', 'A', 'B', ' '};
  mus.assign(3000 * CardRecord::kSize + 100, 0);
  for (uint8_t& b : mus) b = rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(letters[rng() % 5]);
  for (std::size_t r = 0; r < 3000; ++r) {
    const int16_t flags[] = {0, 0, 0, 0, 0, 0, 1, 2, -1};
    PutInt16(mus.data() + r * CardRecord::kSize, flags[rng() % 9]);
  }
  WriteBytes(db.mus, mus);
  std::vector<int32_t> index;
  for (int p = 0; p < 2500; ++p) {
    index.push_back(static_cast<int32_t>(rng() % 2900));
    std::string key(rng() % 8, ' ');
    for (char& c : key) c = letters[rng() % 5];
    WriteIndexEntry(db, p, {key, index.back()}, true);
  }
  WriteLastIndex(db, static_cast<int32_t>(index.size()) - 1, true);
  return index;
}

// Marking by a field notes the hits and writes them in record-order blocks; the file ends
// with the bytes that writing each hit card back on its own with the flag 1 gives.
TEST_F(MarkingTest, MarkByFieldLeavesTheBytesOfOneWritePerHitCard) {
  std::mt19937 rng(11);
  db_ = DatabasePathsFor(Path("m.MUS"));
  std::vector<uint8_t> mus;
  const std::vector<int32_t> index = WriteArbitraryDatabase(db_, rng, mus);
  // A stretch of records whose Bemerkung holds no "a", between stretches that are hit often.
  const FieldLayout bemerkung = CardFieldLayout(CardField::Bemerkung);
  for (std::size_t r = 1000; r < 2100; ++r) {
    std::fill_n(mus.begin() + static_cast<std::ptrdiff_t>(r * CardRecord::kSize + bemerkung.offset + 1),
                bemerkung.capacity, 'b');
  }
  const std::vector<uint8_t> idx = ReadBytes(db_.idx);
  struct Case {
    SearchedText which;
    SearchTerms terms;
  };
  const Case cases[] = {
      {SearchedText::kBemerkung, {"ab", "UND", ""}},   {SearchedText::kBemerkung, {"bbaab", "UND", ""}},
      {SearchedText::kBemerkung, {"a", "UND", ""}},
      {SearchedText::kHerausgeber, {"aBa", "ODER", "bab"}}, {SearchedText::kJahr, {"a", "UND", "b"}},
      {SearchedText::kKey, {"ab", "UND", ""}},         {SearchedText::kKey, {"zz", "UND", ""}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> expected = mus;
    int32_t hits = 0;
    for (std::size_t p = 0; p < index.size(); ++p) {
      uint8_t* card = expected.data() + static_cast<std::size_t>(index[p]) * CardRecord::kSize;
      const FieldLayout field = CardFieldLayout(CardFieldOf(c.which));
      const std::string_view text =
          c.which == SearchedText::kKey ? GetTextView(&idx[p * IndexEntry::kSize], IndexEntry::kKeyCapacity)
                                        : GetTextView(card + field.offset, field.capacity);
      if (!MatchTwoTerms(c.terms, text)) continue;
      PutInt16(card, kMarked);
      ++hits;
    }
    WriteBytes(db_.mus, mus);
    EXPECT_EQ(MarkByField(db_, ReadLastIndex(db_), c.which, c.terms), hits) << c.terms.term1;
    EXPECT_EQ(ReadBytes(db_.mus), expected) << c.terms.term1;
  }
}

// Over an index longer than the first stretch walked in title order, paging finds the
// nearest card with the flag 1 in both directions, as testing each position in turn does.
TEST_F(MarkingTest, FindMarkedCardOverALongIndexFindsTheNearestMarkedCard) {
  std::mt19937 rng(5);
  db_ = DatabasePathsFor(Path("m.MUS"));
  std::vector<uint8_t> mus;
  const std::vector<int32_t> index = WriteArbitraryDatabase(db_, rng, mus);
  const int32_t last = ReadLastIndex(db_);
  const auto flag_at = [&](int32_t p) { return GetInt16(mus.data() + static_cast<std::size_t>(index[p]) * CardRecord::kSize); };
  const auto expected = [&](int32_t current, bool forward) -> std::optional<int32_t> {
    for (int32_t p = forward ? current + 1 : current - 1; p >= 0 && p <= last; p += forward ? 1 : -1) {
      if (flag_at(p) == kMarked) return p;
    }
    return std::nullopt;
  };
  for (const bool sparse : {false, true}) {
    if (sparse) {
      // Only two marked cards, far from the ends: the walks reach the pass over every flag.
      for (std::size_t r = 0; r < 3000; ++r) PutInt16(mus.data() + r * CardRecord::kSize, 0);
      PutInt16(mus.data() + static_cast<std::size_t>(index[1200]) * CardRecord::kSize, kMarked);
      PutInt16(mus.data() + static_cast<std::size_t>(index[1300]) * CardRecord::kSize, kMarked);
      WriteBytes(db_.mus, mus);
    }
    for (const int32_t current : {0, 1, 100, 1199, 1200, 1250, 1300, 2400, last}) {
      for (const bool forward : {true, false}) {
        EXPECT_EQ(FindMarkedCard(db_, last, current, forward), expected(current, forward))
            << "current " << current << (forward ? " forward" : " backward") << (sparse ? ", two marked" : "");
      }
    }
  }
}

TEST_F(MarkingTest, InvertingTwiceGivesTheMarkedSetBack) {
  Build({{"A", 4, {}, 1}, {"B", 0}, {"C", 3, {}, 1}, {"D", 1}, {"E", 2}});
  SetAllMarks(db_, 4, MarkChange::kInvert);
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 1, 0, 1, 1}));
  SetAllMarks(db_, 4, MarkChange::kInvert);
  EXPECT_EQ(Flags(), (std::vector<int16_t>{1, 0, 1, 0, 0}));
}

TEST_F(MarkingTest, MarkingWithARecordNumberPastTheCardsChangesNothing) {
  Build({{"A", 0}, {"B", 1}});
  CardRecord hit = ReadCard(db_, 0);
  hit[CardField::Bemerkung] = "verliehen";
  WriteCard(db_, 0, hit, false);
  WriteIndexEntry(db_, 1, {"B", 7}, false);
  const std::vector<uint8_t> mus = ReadBytes(db_.mus);
  EXPECT_EQ(IoCodeOf([&] { SetAllMarks(db_, 1, MarkChange::kSet); }), kReadPastEof);
  EXPECT_EQ(ReadBytes(db_.mus), mus);
  // The damaged entry comes after the card that the field search hits.
  EXPECT_EQ(IoCodeOf([&] { MarkByField(db_, 1, SearchedText::kBemerkung, {"verl", "UND", ""}); }), kReadPastEof);
  EXPECT_EQ(ReadBytes(db_.mus), mus);
}

}  // namespace
}  // namespace musik
