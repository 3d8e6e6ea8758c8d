/*
 * Stores one card with a track list, prints its inlay to a canvas that records its calls as
 * strings, and compares those strings in order. The helper takes the tracks and the stored row
 * count separately, so a test can make the two disagree. Expected lists begin with the shared
 * frame steps and go on with the track texts and the closing step.
 */
#include "print/cassette_inlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/db_builder.h"
#include "support/recording_printer.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

using Steps = std::vector<std::string>;

// These eleven steps come before any track; the two names in them belong to the card that Print
// builds.
const Steps kFrame = {"begin",
                      "line 10,10 1200,10",
                      "line 10,10 10,1860",
                      "line 1200,10 1200,1860",
                      "line 10,1860 1200,1860",
                      "line 10,200 1200,200",
                      "line 10,400 1200,400",
                      "font Arial 16",
                      "text 50,220 Adagio",
                      "text 50,300 Tonhaus",
                      "font Arial 8"};

class CassetteInlayTest : public TempDirTest {
 protected:
  // One card with the tracks given; the stored row count is `count`.
  Steps Print(std::vector<Track> tracks, int16_t count) {
    const CardDatabase db = BuildDatabase(Path("m.MUS"), {{"Adagio", 0, {}, 0, "Tonhaus"}});
    TrackListRecord list;
    list.row_count = count;
    std::copy(tracks.begin(), tracks.end(), list.rows.begin());
    WriteTrackList(db, 0, list, false);
    RecordingCanvas canvas;
    EXPECT_TRUE(PrintCassetteInlay(db, 0, canvas));
    return canvas.steps;
  }
};

TEST_F(CassetteInlayTest, FrameRulesTitleAndTracks) {
  Steps expected = kFrame;
  expected.insert(expected.end(), {"text 50,410 Eins", "text 570,410 3:10", "text 50,440 Zwei", "end"});
  // An empty Zeit prints the Titel alone; rows past the count are printed when they hold a title.
  EXPECT_EQ(Print({{"Eins", "Anna", "3:10"}, {"Zwei", "Anna", ""}}, 1), expected);
}

TEST_F(CassetteInlayTest, FortyTracksPrintRowsOneToThirtyFive) {
  std::vector<Track> tracks;
  for (int i = 1; i <= 40; ++i) tracks.push_back({"T" + std::to_string(i), "", "1:00"});
  const Steps steps = Print(tracks, 40);
  // A track with a time gives two steps, so the total is 11 + 35 * 2 + 1 = 82.
  ASSERT_EQ(steps.size(), kFrame.size() + 35 * 2 + 1);
  EXPECT_EQ(Steps(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(kFrame.size())), kFrame);
  // Rows start at 410 and lie 30 apart: row 35 stands at 410 + 34 * 30 = 1430.
  EXPECT_EQ(steps[steps.size() - 3], "text 50,1430 T35");
  EXPECT_EQ(steps[steps.size() - 2], "text 570,1430 1:00");
  EXPECT_EQ(steps.back(), "end");
}

TEST_F(CassetteInlayTest, AnEmptyTitleEndsTheTrackRows) {
  Steps expected = kFrame;
  expected.insert(expected.end(), {"text 50,410 Eins", "text 570,410 1:00", "text 50,440 Zwei", "text 570,440 2:00", "end"});
  // The third row's time and the whole fourth row stay out, although the count of 4 covers both.
  EXPECT_EQ(Print({{"Eins", "", "1:00"}, {"Zwei", "", "2:00"}, {"", "", "3:00"}, {"Vier", "", "4:00"}}, 4), expected);
  Steps bare = kFrame;
  bare.push_back("end");
  EXPECT_EQ(Print({}, 0), bare);
}

TEST_F(CassetteInlayTest, NoJobWhenTheCanvasCannotBegin) {
  const CardDatabase db = BuildDatabase(Path("m.MUS"), {{"Adagio", 0}});
  RecordingCanvas canvas;
  canvas.fails_to_begin = true;
  EXPECT_FALSE(PrintCassetteInlay(db, 0, canvas));
  EXPECT_EQ(canvas.steps, (Steps{"begin failed"}));
}

}  // namespace
}  // namespace musik::testing
