#include "search/duplicate_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "search/marked_set.h"
#include "search/marking.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/records.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::BuildDatabase;
using testing::ReadBytes;
using testing::TestCard;

// Cards given as {Titel, Herausgeber, flag}, stored in title order with record numbers
// against it.
struct Card {
  std::string titel;
  std::string herausgeber;
  int16_t marked = 0;
};

class DuplicateCardsTest : public testing::TempDirTest {
 protected:
  CardDatabase Build(std::vector<Card> cards) {
    std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) { return a.titel < b.titel; });
    std::vector<TestCard> stored;
    const auto n = static_cast<int32_t>(cards.size());
    for (int32_t i = 0; i < n; ++i) {
      const Card& c = cards[static_cast<std::size_t>(i)];
      stored.push_back({.titel = c.titel, .record_number = n - 1 - i, .marked = c.marked, .herausgeber = c.herausgeber});
    }
    return db_ = BuildDatabase(Path("d.MUS"), stored);
  }
  // The titles of each group's cards, in their order.
  std::vector<std::vector<std::string>> Groups() const {
    std::vector<std::vector<std::string>> titles;
    for (const DuplicateGroup& group : FindDuplicateCards(db_, ReadLastIndex(db_))) {
      titles.emplace_back();
      for (const DuplicateCard& card : group.cards) {
        EXPECT_EQ(card.record_number, ReadIndexEntry(db_, card.position).record_number);
        titles.back().push_back(ReadCard(db_, card.record_number)[CardField::Titel]);
      }
    }
    return titles;
  }
  std::vector<int16_t> Flags() const {
    std::vector<int16_t> flags;
    for (int32_t p = 0; p <= ReadLastIndex(db_); ++p) flags.push_back(ReadCard(db_, ReadIndexEntry(db_, p).record_number).marked);
    return flags;
  }

  CardDatabase db_;
};

// Three pairs and a triple among cards that differ: each card but the first of its group is
// marked, the first loses a mark it had, a card of no group keeps its mark, and deleting the
// marked cards keeps one card of each group.
TEST_F(DuplicateCardsTest, MarksEveryCardButTheFirstOfEachGroup) {
  Build({{"Abbey Road", "The Beatles"},
         {"abbey road", "the beatles"},       // pair 1
         {"Blue Train", "John Coltrane"},
         {"Blue Train", "John  Coltrane "},   // pair 2
         {"Kind of Blue", "Miles Davis"},
         {"KIND OF BLUE", "MILES DAVIS"},
         {"Kind of Blue", "Miles Davis"},     // the triple
         {"Thriller", "Michael Jackson"},
         {" Thriller", "Michael Jackson", 1}, // pair 3, its first card marked before
         {"Thriller", "Quincy Jones"},        // another Herausgeber: no duplicate
         {"Zugabe", "Tonhaus", 1}});          // marked before, no duplicate
  EXPECT_EQ(Groups(), (std::vector<std::vector<std::string>>{{" Thriller", "Thriller"},
                                                              {"Abbey Road", "abbey road"},
                                                              {"Blue Train", "Blue Train"},
                                                              {"KIND OF BLUE", "Kind of Blue", "Kind of Blue"}}));
  const std::vector<uint8_t> tracks = ReadBytes(db_.dat);
  const std::vector<uint8_t> index = ReadBytes(db_.idx);
  EXPECT_EQ(MarkDuplicateCards(db_, ReadLastIndex(db_)), 5);
  // Title order: " Thriller", "Abbey Road", "Blue Train" ×2, "KIND OF BLUE", "Kind of Blue" ×2,
  // "Thriller" ×2, "Zugabe", "abbey road".
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(ReadBytes(db_.dat), tracks);
  EXPECT_EQ(ReadBytes(db_.idx), index);

  // The same again finds the same and changes nothing.
  const std::vector<uint8_t> cards = ReadBytes(db_.mus);
  EXPECT_EQ(MarkDuplicateCards(db_, ReadLastIndex(db_)), 5);
  EXPECT_EQ(ReadBytes(db_.mus), cards);

  ASSERT_EQ(SetCardMark(db_, 9, kNotMarked)[CardField::Titel], "Zugabe");  // kept as well
  DeleteMarkedCards(db_);
  EXPECT_EQ(ReadLastIndex(db_), 5);
  EXPECT_TRUE(Groups().empty());
}

// Which texts count as the same: letter case (umlauts and accented letters too), runs of
// blanks (spaces, TABs, no-break spaces) and blanks at either end do not; letters, the place
// of a blank inside a word and the split between the two fields do.
TEST_F(DuplicateCardsTest, FoldsCaseAndBlanksAsTheImportDoes) {
  struct Case {
    Card a;
    Card b;
    bool duplicate;
  };
  const Case cases[] = {
      {{"Abbey Road", "Beatles"}, {"ABBEY ROAD", "beatles"}, true},
      {{"\xC4rger", "\xD6sterreich"}, {"\xE4rger", "\xF6sterreich"}, true},         // Ä Ö / ä ö
      {{"\xC9t\xE9", "\xDC" "ber"}, {"\xE9T\xC9", "\xFC" "BER"}, true},           // É é Ü ü
      {{"\x8A" "ostakovi\x8A", "x"}, {"\x9A" "ostakovi\x9A", "X"}, true},          // Š š
      {{"Blue   Train", "John Coltrane"}, {"Blue Train", "John\t\xA0 Coltrane"}, true},
      {{"  Blue Train  ", " John Coltrane"}, {"Blue Train", "John Coltrane\t"}, true},
      {{"Blue Train", ""}, {"Blue Train ", " "}, true},
      {{"Blue Train", "John Coltrane"}, {"BlueTrain", "John Coltrane"}, false},
      {{"\xC4rger", "x"}, {"Arger", "x"}, false},                                    // an umlaut is its own letter
      {{"Stra\xDF" "e", "x"}, {"Strasse", "x"}, false},                              // ß stays ß
      {{"a b", "c"}, {"a", "b c"}, false},
      {{"Abbey Road", "Beatles"}, {"Abbey Road", "Beatles!"}, false},
  };
  for (const Case& c : cases) {
    Build({c.a, c.b});
    EXPECT_EQ(FindDuplicateCards(db_, 1).size(), c.duplicate ? 1u : 0u) << c.a.titel << " | " << c.b.titel;
    EXPECT_EQ(MarkDuplicateCards(db_, 1), c.duplicate ? 1 : 0) << c.a.titel << " | " << c.b.titel;
    EXPECT_EQ(Flags(), (std::vector<int16_t>{0, static_cast<int16_t>(c.duplicate ? 1 : 0)})) << c.a.titel;
  }
}

// A record the index names twice is one card, not two: nothing is marked.
TEST_F(DuplicateCardsTest, ARecordNamedTwiceIsNoDuplicate) {
  Build({{"Adagio", "x"}, {"Blues", "y"}});
  std::vector<uint8_t> index = ReadBytes(db_.idx);
  std::copy(index.begin(), index.begin() + IndexEntry::kSize, index.begin() + IndexEntry::kSize);
  testing::WriteBytes(db_.idx, index);
  EXPECT_TRUE(FindDuplicateCards(db_, 1).empty());
  EXPECT_EQ(MarkDuplicateCards(db_, 1), 0);
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 0}));
}

// An entry naming a record past the cards, or a LastIndex past the index, fails as a read of
// it would, before any flag is written.
TEST_F(DuplicateCardsTest, ADamagedIndexWritesNothing) {
  Build({{"Adagio", "x"}, {"Adagio", "x"}, {"Blues", "y"}});
  const std::vector<uint8_t> cards = ReadBytes(db_.mus);
  EXPECT_EQ(testing::IoCodeOf([&] { MarkDuplicateCards(db_, 3); }), kReadPastEof);
  std::vector<uint8_t> index = ReadBytes(db_.idx);
  PutInt32(index.data() + 2 * IndexEntry::kSize + IndexEntry::kRecordNumberOffset, 3);
  testing::WriteBytes(db_.idx, index);
  EXPECT_EQ(testing::IoCodeOf([&] { MarkDuplicateCards(db_, 2); }), kReadPastEof);
  EXPECT_EQ(ReadBytes(db_.mus), cards);
}

TEST_F(DuplicateCardsTest, AnEmptyDatabaseHasNone) {
  Build({});
  EXPECT_TRUE(FindDuplicateCards(db_, -1).empty());
  EXPECT_EQ(MarkDuplicateCards(db_, -1), 0);
}

}  // namespace
}  // namespace musik
