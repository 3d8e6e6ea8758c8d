/*
 * Checks how ReadDisc turns a table of contents and optional CD-Text into the rows and head fields
 * of a disc, and how PlayingTime writes seconds. The tests build a track list with AudioDisc or by
 * hand, pass it on with a CdText or an empty one, and compare single columns through Column. Track
 * lengths are counted in sectors, 75 to the second. The input is plain data, so no drive is
 * needed.
 */
#include "extras/cd_reading.h"

#include <gtest/gtest.h>

namespace musik::testing {
namespace {

// A disc of `n` audio tracks of 3:20 (15,000 sectors) each, one after the other.
std::vector<CdTrack> AudioDisc(int n) {
  std::vector<CdTrack> toc;
  // The starts are 150, 15150, 30150 and so on, so a track begins where the one before it ends.
  for (int i = 0; i < n; ++i) toc.push_back({i + 1, 150 + i * 15000, 15000, true});
  return toc;
}

// The member pointer picks the field, so one comparison covers a column's values, their order and
// the number of rows.
std::vector<std::string> Column(const DiscReading& r, std::string Track::*field) {
  std::vector<std::string> out;
  for (const Track& t : r.tracks) out.push_back(t.*field);
  return out;
}

TEST(CdReadingTest, PlayingTimesAreMinutesAndTwoDigitSeconds) {
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"}, {5, "0:05"}, {65, "1:05"}, {600, "10:00"}, {4452, "74:12"}};
  for (const auto& c : cases) EXPECT_EQ(PlayingTime(c.seconds), c.text) << c.seconds;
}

TEST(CdReadingTest, WithoutCdTextTracksAreNumberedAndTimedFromTheTableOfContents) {
  std::vector<CdTrack> toc = AudioDisc(3);
  // 4,949 sectors are 65.99 seconds; the expected 1:05 shows that the rest is dropped, not
  // rounded.
  toc[1].sector_count = 75 * 65 + 74;  // 1:05 and most of a second
  const DiscReading r = ReadDisc(toc, {});
  EXPECT_EQ(Column(r, &Track::titel), (std::vector<std::string>{"Titel 1", "Titel 2", "Titel 3"}));
  EXPECT_EQ(Column(r, &Track::interpret), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Column(r, &Track::zeit), (std::vector<std::string>{"3:20", "1:05", "3:20"}));
  EXPECT_EQ(r.titel, "");
  EXPECT_EQ(r.herausgeber, "");
  // 34,949 / 75 gives 465 whole seconds, which is 7:45.
  EXPECT_EQ(r.gesamtdauer, "7:45");  // 30,000 + 4,949 sectors
}

TEST(CdReadingTest, CdTextGivesTitlesPerformersAndTheDiscsTitleWithMissingFieldsFilledIn) {
  // Entry 0 describes the disc, entry i the track in row i - 1.
  CdText text;
  text.entries = {{"Kind of Blue", "Miles Davis"},
                  {"So What", ""},                      // no performer: the disc's
                  {"", "John Coltrane"},                // no title: numbered
                  {"Blue in Grün – Take 2", "Bill Evans"}};  // UTF-8, to code page 1252
  const DiscReading r = ReadDisc(AudioDisc(3), text);
  EXPECT_EQ(Column(r, &Track::titel), (std::vector<std::string>{"So What", "Titel 2", "Blue in Gr\xFCn \x96 Take 2"}));
  EXPECT_EQ(Column(r, &Track::interpret), (std::vector<std::string>{"Miles Davis", "John Coltrane", "Bill Evans"}));
  EXPECT_EQ(r.titel, "Kind of Blue");
  EXPECT_EQ(r.herausgeber, "Miles Davis");
}

TEST(CdReadingTest, TextsAreCutToWhatTheCardAndItsRowsHold) {
  CdText text;
  // Both pairs are longer than their limits: 60 letters shrink to 50 for the disc, 30 to 25 for a
  // track.
  text.entries = {{std::string(60, 'D'), std::string(60, 'P')}, {std::string(30, 'T'), std::string(30, 'I')}};
  const DiscReading r = ReadDisc(AudioDisc(1), text);
  EXPECT_EQ(r.titel, std::string(50, 'D'));
  EXPECT_EQ(r.herausgeber, std::string(50, 'P'));
  EXPECT_EQ(r.tracks.at(0).titel, std::string(25, 'T'));
  EXPECT_EQ(r.tracks.at(0).interpret, std::string(25, 'I'));
}

TEST(CdReadingTest, DataTracksGiveNoRowAndTheLastAudioTrackOfAnEnhancedCdLosesTheSessionGap) {
  // Enhanced CD: two audio tracks, then the data session; the table of contents counts the
  // 11,400 sectors between the sessions into track 2.
  std::vector<CdTrack> enhanced = AudioDisc(2);
  enhanced[1].sector_count += kEnhancedCdGapSectors;
  enhanced.push_back({3, 150 + 30000 + kEnhancedCdGapSectors, 40000, false});
  // Track 2 goes in with 26,400 sectors, which would read 5:52; less the gap it is 3:20 again.
  DiscReading r = ReadDisc(enhanced, {});
  EXPECT_EQ(Column(r, &Track::zeit), (std::vector<std::string>{"3:20", "3:20"}));
  EXPECT_EQ(r.gesamtdauer, "6:40");

  // Mixed mode: the data track comes first, the audio tracks keep their full length.
  std::vector<CdTrack> mixed = {{1, 0, 40000, false}, {2, 40000, 15000, true}, {3, 55000, 15000, true}};
  r = ReadDisc(mixed, {});
  // The numbered titles use the track number of the disc, not the row, so the first row is "Titel
  // 2".
  EXPECT_EQ(Column(r, &Track::titel), (std::vector<std::string>{"Titel 2", "Titel 3"}));
  EXPECT_EQ(Column(r, &Track::zeit), (std::vector<std::string>{"3:20", "3:20"}));
}

TEST(CdReadingTest, NinetyNineTracksGiveNinetyNineRows) {
  const DiscReading r = ReadDisc(AudioDisc(99), {});
  ASSERT_EQ(r.tracks.size(), 99u);
  EXPECT_EQ(r.tracks.back().titel, "Titel 99");
  // 99 times 200 seconds are 19,800 seconds; the minutes run on past 59 without hours.
  EXPECT_EQ(r.gesamtdauer, "330:00");
}

}  // namespace
}  // namespace musik::testing
