/*
 * Checks the functions that read cards from a database into the rows of a list: all cards, or
 * those whose field contains a term. Each test on files writes a small database into a temporary
 * directory, calls ListAllCards or ListOfOneValue with a layout number and compares texts and
 * positions. The layout decides which three fields fill the columns, and a row's position is the
 * card's place in title order, not its record number. Read failures are compared by their I/O
 * code.
 */
#include "lists/list_fill.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lists/list_db.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

using Texts = std::vector<std::vector<std::string>>;

// Copies the three columns of all rows into plain strings, so that a whole list can be compared in
// one expectation.
Texts TextsOf(const ListRows& rows) {
  Texts out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out.push_back({std::string(rows.text(r, 0)), std::string(rows.text(r, 1)), std::string(rows.text(r, 2))});
  }
  return out;
}

// Rows without a card appear in the result as ListRows::kNoCard.
std::vector<int32_t> PositionsOf(const ListRows& rows) {
  std::vector<int32_t> out;
  for (std::size_t r = 0; r < rows.size(); ++r) out.push_back(rows.position(r));
  return out;
}

class ListFillTest : public TempDirTest {
 protected:
  // Three cards in title order; the record numbers are not in title order.
  CardDatabase BuildThree() {
    // Title order 0, 1, 2 belongs to the record numbers 2, 0, 1, so code that mixes up the two
    // gives a wrong order or wrong positions.
    return BuildListDatabase(Path("a.MUS"), {{"Adagio", 2, "Tonhaus", "CD", "Klassik", "1990"},
                                             {"Blues", 0, "", "MC", "Jazz", "1975"},
                                             {"Zugabe", 1, "Klangwerk", "LP", "Pop", "2001"}});
  }
};

TEST(ListLayouts, ColumnsHeadsAndCaptionOfEachLayout) {
  struct Case {
    int layout;
    ListColumns columns;
    std::array<std::string_view, 3> heads;
    std::string_view caption;
  };
  const Case cases[] = {
      {1, {CardField::Titel, CardField::Herausgeber, CardField::Art}, {"Titel", "Herausgeber", "Art"},
       "Listenanzeige [Titel, Herausgeber, Art]"},
      {2, {CardField::Titel, CardField::Art, CardField::Klassifizierung}, {"Titel", "Art", "Klassifizierung"},
       "Listenanzeige [Titel, Art, Klassifizierung]"},
      {3, {CardField::Titel, CardField::Art, CardField::Jahr}, {"Titel", "Art", "Jahr"},
       "Listenanzeige [Titel, Art, Jahr]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(ListColumnsOf(c.layout), c.columns);
    // The heading is optional: only the layouts 1 to 3 have one, so it is asserted before it is
    // read.
    const std::optional<ListHeading> heading = ListHeadingOf(c.layout);
    ASSERT_TRUE(heading.has_value());
    EXPECT_EQ(heading->heads, c.heads);
    EXPECT_EQ(heading->caption, c.caption);
  }
  // Any other value fills the columns of layout 3 and has no heads of its own.
  for (int other : {0, 4, -1}) {
    // cases[2] is layout 3, the fallback for unknown numbers.
    EXPECT_EQ(ListColumnsOf(other), cases[2].columns);
    EXPECT_FALSE(ListHeadingOf(other).has_value());
  }
}

TEST_F(ListFillTest, AllCardsInIndexOrderWithTheColumnsOfTheLayout) {
  const CardDatabase db = BuildThree();
  const ListRows one = ListAllCards(db, 1);
  EXPECT_EQ(TextsOf(one), (Texts{{"Adagio", "Tonhaus", "CD"}, {"Blues", "", "MC"}, {"Zugabe", "Klangwerk", "LP"}}));
  // Record numbers would read 2, 0, 1 here.
  EXPECT_EQ(PositionsOf(one), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(TextsOf(ListAllCards(db, 2)),
            (Texts{{"Adagio", "CD", "Klassik"}, {"Blues", "MC", "Jazz"}, {"Zugabe", "LP", "Pop"}}));
  EXPECT_EQ(TextsOf(ListAllCards(db, 3)),
            (Texts{{"Adagio", "CD", "1990"}, {"Blues", "MC", "1975"}, {"Zugabe", "LP", "2001"}}));
}

TEST_F(ListFillTest, EmptyDatabaseAndMissingFiles) {
  const CardDatabase db = BuildThree();
  // LastIndex is the position of the last card, counted from 0, so -1 stands for a database
  // without cards.
  WriteLastIndex(db, -1, false);
  EXPECT_TRUE(ListAllCards(db, 1).empty());
  const ListRows none = ListOfOneValue(db, 1, CardField::Art, "cd");
  // A list of one value keeps its empty closing row even without any hit, whereas the list of all
  // cards is then really empty.
  EXPECT_EQ(none.size(), 1u);
  EXPECT_FALSE(none.HasCard(0));

  // A LastIndex beyond the index ends the list with the read error, without reserving rows
  // for cards that are not there.
  WriteLastIndex(db, 2000000000, false);
  // The three cards can be read; the next read runs past the end of the index and gives code 100.
  EXPECT_EQ(IoCodeOf([&] { ListAllCards(db, 1); }), 100);
  // Without this file both list functions stop with code 2 instead of returning an empty list.
  std::filesystem::remove(db.tag);
  EXPECT_EQ(IoCodeOf([&] { ListAllCards(db, 1); }), 2);
  EXPECT_EQ(IoCodeOf([&] { ListOfOneValue(db, 1, CardField::Art, "cd"); }), 2);
}

TEST_F(ListFillTest, ListOfOneValueHasTheHitsInTitleOrderAndOneEmptyRow) {
  std::vector<ListCard> cards;
  for (int i = 0; i < 10; ++i) {
    const bool hit = i == 2 || i == 5 || i == 9;
    // The record numbers run against the titles: "Titel 2" is record 7, "Titel 5" record 4 and
    // "Titel 9" record 0. In record order the hits would come out reversed.
    cards.push_back({"Titel " + std::to_string(i), 9 - i, hit ? "Tonhaus" : "Klangwerk", "CD"});
  }
  const CardDatabase db = BuildListDatabase(Path("t.MUS"), cards);
  // The term in capitals must find the stored "Tonhaus".
  const ListRows rows = ListOfOneValue(db, 1, CardField::Herausgeber, "TONHAUS");
  EXPECT_EQ(TextsOf(rows), (Texts{{"Titel 2", "Tonhaus", "CD"},
                                  {"Titel 5", "Tonhaus", "CD"},
                                  {"Titel 9", "Tonhaus", "CD"},
                                  {"", "", ""}}));
  // Positions refer to the whole database, so the second hit has 5 and not 1; the closing row has
  // no card.
  EXPECT_EQ(PositionsOf(rows), (std::vector<int32_t>{2, 5, 9, ListRows::kNoCard}));
  EXPECT_TRUE(rows.HasCard(2));
  EXPECT_FALSE(rows.HasCard(3));
  // Row 4 lies beyond the four rows 0 to 3; HasCard answers false for it as well.
  EXPECT_FALSE(rows.HasCard(4));
}

TEST_F(ListFillTest, TermRulesOfTheListsOfOneValue) {
  // The second and third publisher differ only in the case of the umlaut byte, which shows where
  // the folding of letters stops.
  const CardDatabase db = BuildListDatabase(
      Path("a.MUS"), {{"Adagio", 0, "tonhaus", "CD", "Klassik", "", "sehr gut"},
                      {"Blues", 1, "\xC4rger Records", "MC", "Jazz", "", "gut"},
                      {"Zugabe", 2, "\xE4rger Records", "LP", "Pop", "", "mittel"}});
  struct Case {
    CardField field;
    std::string term;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {CardField::Herausgeber, "TONHAUS", {"Adagio"}},          // capitals find small letters
      {CardField::Herausgeber, "\xE4rger", {"Zugabe"}},         // umlauts only in their own case
      {CardField::Herausgeber, "\xC4RGER", {"Blues"}},
      {CardField::Bewertung, "gut", {"Adagio", "Blues"}},       // also as the end of a longer value
      {CardField::Bewertung, "", {}},                          // an empty term matches nothing
      {CardField::Klassifizierung, "a", {"Adagio", "Blues"}},
      {CardField::Art, "lp", {"Zugabe"}},
      {CardField::Titel, "adagio", {"Adagio"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    // Layout 2 shows neither publisher nor rating, so the term is tested on the card's field and
    // not on the visible columns.
    const ListRows rows = ListOfOneValue(db, 2, c.field, c.term);
    std::vector<std::string> titles;
    // Stops before the last row, which is the empty one and names no card.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) titles.emplace_back(rows.text(r, 0));
    EXPECT_EQ(titles, c.titles);
    EXPECT_FALSE(rows.HasCard(rows.size() - 1));
  }
}

}  // namespace
}  // namespace musik::testing
