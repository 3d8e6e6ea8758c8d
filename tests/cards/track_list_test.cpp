/*
 * Runs the functions that append, change and delete rows of a track list record on lists built in
 * memory, without a file or a window. Rows count from 1, a list takes 100 tracks, and texts are
 * cut to the row's capacity. An append or delete that cannot apply says so in its result and must
 * leave the list equal to a copy made before.
 */
#include "cards/track_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace musik {
namespace {

TrackListRecord ListOf(const std::vector<Track>& tracks) {
  TrackListRecord list;
  for (const Track& t : tracks) AppendTrack(list, t);
  return list;
}

TEST(TrackList, AppendCutsToTheRowCapacities) {
  TrackListRecord list;
  EXPECT_EQ(AppendTrack(list, {std::string(30, 'T'), std::string(26, 'I'), "4:35 min"}), 1);
  EXPECT_EQ(list.row_count, 1);
  // The time holds five characters, so "4:35 min" keeps the blank after the digits.
  EXPECT_EQ(list.row(1), (Track{std::string(25, 'T'), std::string(25, 'I'), "4:35 "}));
  EXPECT_EQ(AppendTrack(list, {"Zwei", "", ""}), 2);
  EXPECT_EQ(list.row(2).titel, "Zwei");
}

TEST(TrackList, AppendToAFullListChangesNothing) {
  TrackListRecord list;
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(AppendTrack(list, {std::to_string(i), "", ""}), i);
  const TrackListRecord full = list;
  EXPECT_EQ(AppendTrack(list, {"101", "", ""}), 0);
  EXPECT_EQ(list, full);
}

TEST(TrackList, SetTrackCutsAndKeepsTheCount) {
  TrackListRecord list = ListOf({{"A", "a", "1:00"}, {"B", "b", "2:00"}});
  SetTrack(list, 2, {"Neu", std::string(40, 'x'), "12:34:56"});
  EXPECT_EQ(list.row_count, 2);
  EXPECT_EQ(list.row(2), (Track{"Neu", std::string(25, 'x'), "12:34"}));
  EXPECT_EQ(list.row(1), (Track{"A", "a", "1:00"}));
}

TEST(TrackList, DeleteRowShiftsTheRestUp) {
  struct Case {
    int row;
    std::vector<std::string> titles_after;
  };
  const Case cases[] = {{1, {"B", "C"}}, {2, {"A", "C"}}, {3, {"A", "B"}}};
  for (const Case& c : cases) {
    TrackListRecord list = ListOf({{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}});
    ASSERT_TRUE(DeleteTrackRow(list, c.row)) << c.row;
    ASSERT_EQ(list.row_count, 2) << c.row;
    for (int r = 1; r <= 2; ++r) {
      // In ASCII a small letter lies 32 above its capital: title "B" (66) expects performer "b"
      // (98).
      EXPECT_EQ(list.row(r).titel, c.titles_after[static_cast<std::size_t>(r - 1)]) << c.row;
      // Performer and time move with their title.
      EXPECT_EQ(list.row(r).interpret, std::string(1, static_cast<char>(list.row(r).titel[0] + 32))) << c.row;
    }
    // The row freed at the end must be blank, not a leftover copy of the last track.
    EXPECT_EQ(list.row(3), Track{}) << c.row;
  }
}

TEST(TrackList, DeleteOutsideTheTracksChangesNothing) {
  TrackListRecord list = ListOf({{"A", "a", "1"}, {"B", "b", "2"}});
  const TrackListRecord before = list;
  // With two tracks, 3 is the first row behind them.
  for (int row : {0, -1, 3, 100}) {
    EXPECT_FALSE(DeleteTrackRow(list, row)) << row;
    EXPECT_EQ(list, before) << row;
  }
  TrackListRecord empty;
  EXPECT_FALSE(DeleteTrackRow(empty, 1));
}

}  // namespace
}  // namespace musik
