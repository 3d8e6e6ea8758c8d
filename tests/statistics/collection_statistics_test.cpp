/*
 * Checks the figures of a card collection at three levels: the gathered totals and counts, the
 * readers and formatters of single texts, and the output of the command line. The gathering tests
 * build a small database in a temporary directory and pass it with its last index to
 * GatherStatistics. BarsOf then turns a count into plain pairs to compare. The marking test goes
 * the other way, from a bar back to its cards, and gathers again to compare the number. The last
 * test runs the real program as a separate process on the same five cards.
 */
#include "statistics/collection_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statistics/statistics_db.h"
#include "statistics/statistics_report.h"
#include "store/card_database.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

using Bars = std::vector<std::pair<std::string, int64_t>>;

// Plain pairs can be compared and printed by the test library without operators for CountBar. The
// order is kept, so the comparisons below check the sorting too.
Bars BarsOf(const CollectionStatistics& stats, StatisticsCount which) {
  Bars bars;
  for (const CountBar& bar : stats.count(which)) bars.emplace_back(bar.key, bar.cards);
  return bars;
}

class CollectionStatisticsTest : public TempDirTest {
 protected:
  // Builds the database afresh for the test, then reads the last index back from it, so the
  // figures come from the files and not from the values in memory.
  CollectionStatistics Gather() {
    const CardDatabase db = BuildStatisticsDatabase(Path("s.MUS"));
    return GatherStatistics(db, ReadLastIndex(db));
  }
};

TEST_F(CollectionStatisticsTest, TotalsOfTheFixture) {
  const CollectionStatistics stats = Gather();
  EXPECT_EQ(stats.cards, 5);
  EXPECT_EQ(stats.marked, 1);
  // Two cards have an empty track list and do not count: the tracks are 2 + 100 + 1 = 103 on three
  // cards.
  EXPECT_EQ(stats.with_tracks, 3);
  EXPECT_EQ(stats.tracks, 103);
  // One term per timed card, in title order: 4:20 + 3:05 = 445 s, 42:15 = 2535 s, 100 × 60 = 6000
  // s and 1:02:03 = 3723 s.
  EXPECT_EQ(stats.playing_seconds, 445 + 2535 + 6000 + 3723);
  EXPECT_EQ(stats.timed_cards, 4);
  EXPECT_EQ(stats.price_cents, 3 * 1299 + 500);
  EXPECT_EQ(stats.priced_cards, 4);
  // Both the empty year and "ca.", which has no number in it, count as missing.
  EXPECT_EQ(stats.without_year, 2);
  EXPECT_EQ(FormatDuration(stats.playing_seconds), "3:31:43");
}

TEST_F(CollectionStatisticsTest, CountsOfTheFixture) {
  const CollectionStatistics stats = Gather();
  // Bars go from most to fewest cards, and equal ones by name. The second CD is the card whose Art
  // is " CD ", so blanks around a value make no bar of their own.
  EXPECT_EQ(BarsOf(stats, StatisticsCount::kArt), (Bars{{"CD", 2}, {"LP", 2}, {"MC", 1}}));
  EXPECT_EQ(BarsOf(stats, StatisticsCount::kKlassifizierung), (Bars{{"Jazz", 2}, {"Rock", 2}, {"", 1}}));
  // The empty key stands for cards without a value. It comes after "sehr gut" with the same number
  // of cards, although plain text order would put it first.
  EXPECT_EQ(BarsOf(stats, StatisticsCount::kBewertung), (Bars{{"gut", 3}, {"sehr gut", 1}, {"", 1}}));
  // Decades run by time, not by size: one card of the 1950s stands before two of the 1960s, and
  // the cards without a year come last.
  EXPECT_EQ(BarsOf(stats, StatisticsCount::kDecade), (Bars{{"1950er", 1}, {"1960er", 2}, {"", 2}}));
  // The bars add up to 4 of 5 cards, because a card without a Herausgeber gets no bar here, unlike
  // in the other counts.
  EXPECT_EQ(BarsOf(stats, StatisticsCount::kHerausgeber), (Bars{{"Apple", 2}, {"Blue Note", 2}}));
}

TEST_F(CollectionStatisticsTest, AnEmptyDatabaseHasNoFigures) {
  const CardDatabase db = BuildDatabase(Path("leer.MUS"), {});
  const CollectionStatistics stats = GatherStatistics(db, ReadLastIndex(db));
  EXPECT_EQ(stats.cards, 0);
  // No cards means no bars at all, not bars with the value 0.
  for (const auto& count : stats.counts) EXPECT_TRUE(count.empty());
}

TEST_F(CollectionStatisticsTest, OnlyTheTwentyHerausgeberWithTheMostCards) {
  std::vector<StatisticsCard> cards;
  // Herausgeber "H00".."H24", "Hnn" on nn + 1 cards.
  int32_t record = 0;
  // Makes 1 + 2 + ... + 25 = 325 cards with a different number for each name, so no tie blurs the
  // cut after the twentieth.
  for (int h = 0; h < 25; ++h) {
    for (int k = 0; k <= h; ++k) {
      const std::string name = std::string("H") + static_cast<char>('0' + h / 10) + static_cast<char>('0' + h % 10);
      // Adding 100000 gives all titles the same length, so their text order is the order of the
      // record numbers.
      cards.push_back({"T" + std::to_string(100000 + record), record, 0, name, "", "", "", "", "", "", {}});
      ++record;
    }
  }
  const CardDatabase db = BuildStatisticsDatabase(Path("h.MUS"), cards);
  const CollectionStatistics stats = GatherStatistics(db, ReadLastIndex(db));
  const std::vector<CountBar>& top = stats.count(StatisticsCount::kHerausgeber);
  ASSERT_EQ(top.size(), kTopHerausgeber);
  EXPECT_EQ(top.front().key, "H24");
  EXPECT_EQ(top.front().cards, 25);
  // From H24 down to H05 are 20 names. H05 has 6 cards, and H04 with 5 is the first left out.
  EXPECT_EQ(top.back().key, "H05");
}

TEST(StatisticsTexts, PricesTimesAndYears) {
  // One or two digits after a comma or point are cents, "12,-" is a whole amount, and in
  // "1.234,56" the point groups thousands. Three digits after the comma, two points, or text
  // before the number give no price instead of a guess.
  const struct {
    const char* text;
    std::optional<int64_t> cents;
  } prices[] = {
      {"12,99", 1299}, {"12,99 \x80", 1299}, {"12.99", 1299}, {"12,99\x80", 1299}, {" 5 ", 500},
      {"12,5", 1250},  {"12,-", 1200},       {"1.234,56", 123456}, {"9 EUR", 900},
      {"", std::nullopt}, {"gratis", std::nullopt}, {"12,999", std::nullopt}, {"1.23.4", std::nullopt},
      {"DM 5", std::nullopt},
  };
  for (const auto& p : prices) EXPECT_EQ(ReadPrice(p.text), p.cents) << p.text;
  // A bare number is minutes in a total time, 45 × 60 = 2700 s, but no time at all for a track.
  // Minutes may exceed 59, 63:05 being 3785 s, while 60 seconds are refused.
  const struct {
    const char* text;
    std::optional<int64_t> track, total;
  } times[] = {
      {"4:20", 260, 260},   {"04:20", 260, 260},      {"63:05", 3785, 3785}, {"1:02:03", 3723, 3723},
      {"3.45", 225, 225},   {"45", std::nullopt, 2700}, {"45 min", std::nullopt, 2700},
      {"4:60", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt}, {"lang", std::nullopt, std::nullopt},
  };
  for (const auto& t : times) {
    EXPECT_EQ(ReadTrackTime(t.text), t.track) << t.text;
    EXPECT_EQ(ReadTotalTime(t.text), t.total) << t.text;
  }
  EXPECT_EQ(ReadYear("1969"), 1969);
  EXPECT_EQ(ReadYear(" 2001"), 2001);
  EXPECT_EQ(ReadYear("ca."), std::nullopt);
  EXPECT_EQ(ReadYear("69"), std::nullopt);
  EXPECT_EQ(FormatDuration(0), "0:00:00");
  // Hours are not turned into days: 360061 s is 100 hours, one minute and one second.
  EXPECT_EQ(FormatDuration(360000 + 61), "100:01:01");
  EXPECT_EQ(FormatEuros(123456789), "1.234.567,89");
  EXPECT_EQ(FormatCount(200000), "200.000");
}

TEST_F(CollectionStatisticsTest, ABarMarksExactlyItsCards) {
  const CardDatabase db = BuildStatisticsDatabase(Path("s.MUS"));
  const std::vector<StatisticsCard> cards = StatisticsCards();
  const struct {
    StatisticsCount which;
    const char* key;
    std::vector<std::string> marked;  // titles marked afterwards; "Blue Train" was marked before
  } cases[] = {
      {StatisticsCount::kArt, "LP", {"Abbey Road", "Blue Train"}},
      {StatisticsCount::kArt, "CD", {"Blue Train", "Clocks", "Demo"}},
      {StatisticsCount::kDecade, "", {"Blue Train", "Clocks", "Demo"}},
      {StatisticsCount::kDecade, "1960er", {"Abbey Road", "Blue Train", "Echo"}},
      {StatisticsCount::kKlassifizierung, "", {"Blue Train", "Demo"}},
  };
  for (const auto& c : cases) {
    // Start from the fixture's flags.
    for (const StatisticsCard& card : cards) {
      // The cases share one database, so marks set by the previous case have to be taken back
      // first. The card is read and rewritten whole to leave its other fields as they are.
      CardRecord r = ReadCard(db, card.record_number);
      r.marked = card.marked;
      WriteCard(db, card.record_number, r, false);
    }
    const int32_t n = MarkCountBar(db, ReadLastIndex(db), c.which, c.key);
    std::vector<std::string> marked;
    for (const StatisticsCard& card : cards) {
      // Titles are collected in the order of the fixture, which is title order, so the expected
      // lists have to be written in that order as well.
      if (ReadCard(db, card.record_number).marked == 1) marked.push_back(card.titel);
    }
    EXPECT_EQ(marked, c.marked) << c.key;
    const CollectionStatistics stats = GatherStatistics(db, ReadLastIndex(db));
    for (const CountBar& bar : stats.count(c.which)) {
      // The returned number covers the whole bar, cards already marked included: for "LP" it is 2
      // although "Blue Train" had its mark before.
      if (bar.key == c.key) EXPECT_EQ(n, bar.cards) << c.key;
    }
  }
}

// The program's `statistik` gives the same figures as text and as CSV, with exit code 0.
TEST_F(CollectionStatisticsTest, TheCommandLineGivesTheSameFigures) {
  BuildStatisticsDatabase(Path("s.MUS"));
  const auto run = [](const std::string& option, int& code) {
    std::vector<std::string> args = {"statistik", "s.MUS"};
    if (!option.empty()) args.push_back(option);
    const testing::ProgramRun run = testing::RunProgram(MUSIK_PROGRAM, args);
    code = run.code;
    // Both output streams are joined, so an error message shows up in the text printed by a
    // failing check.
    return run.out + run.err;
  };
  int code = -1;
  const std::string text = run("", code);
  EXPECT_EQ(code, 0);
  // Some pieces span several lines on purpose: they fix the heading, its bars and their order
  // together. Cards with an empty key appear as "ohne Jahr" or "(ohne Angabe)".
  for (const char* line : {"Karten: 5\n", "Markierte Karten: 1\n", "Karten mit Titelverzeichnis: 3\n",
                           "Titel in den Titelverzeichnissen: 103\n", "Gesamtspielzeit: 3:31:43\n",
                           "Summe der Preise: 43,97 \u20ac\n", "Karten ohne Jahr: 2\n", "\nArt:\n  CD: 2\n  LP: 2\n  MC: 1\n",
                           "\nJahrzehnt:\n  1950er: 1\n  1960er: 2\n  ohne Jahr: 2\n",
                           "  (ohne Angabe): 1\n", "Herausgeber (die 20 mit den meisten Karten):\n  Apple: 2\n  Blue Note: 2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const std::string csv = run("--csv", code);
  EXPECT_EQ(code, 0);
  // With the start position 0, rfind yields 0 only if the text begins with the heading line.
  EXPECT_EQ(csv.rfind("Abschnitt;Bezeichnung;Wert\n", 0), 0u) << csv;
  // The line breaks at both ends force a match of the full line. The price has no currency sign
  // here, unlike in the text form.
  for (const char* line : {"\nSummen;Karten;5\n", "\nSummen;Gesamtspielzeit;3:31:43\n", "\nSummen;Summe der Preise;43,97\n",
                           "\nSummen;Titel in den Titelverzeichnissen;103\n", "\nArt;LP;2\n", "\nJahrzehnt;ohne Jahr;2\n",
                           "\nBewertung;sehr gut;1\n", "\nHerausgeber;Blue Note;2\n"}) {
    EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
  }
}

}  // namespace
}  // namespace musik::testing
