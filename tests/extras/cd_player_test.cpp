/*
 * Exercises the CD player without hardware: a fake disc supplies numbered sectors and a fake sound
 * output records which sectors reach it. A stream is the run of sectors sent since playback last
 * started, so comparing streams shows both where playing began and whether it was restarted. The
 * disc's call list shows when the device was opened, closed or ejected. Sound is delivered in the
 * background, so tests wait for sectors before they look at the streams, and Poll is what reports
 * the end of the disc or a read error.
 */
#include "extras/cd_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

#include "support/fake_cd.h"

namespace musik::testing {
namespace {

using State = CdPlayer::State;

// Builds the expected content of a stream: Range(70, 4) is 70, 71, 72, 73.
std::vector<int32_t> Range(int32_t first, int32_t count) {
  std::vector<int32_t> v(static_cast<std::size_t>(count));
  std::iota(v.begin(), v.end(), first);
  return v;
}

class CdPlayerTest : public ::testing::Test {
 protected:
  void OpenDisc() {
    std::string error;
    ASSERT_TRUE(player.Open(error)) << error;
  }
  // Four sectors are what the fake output takes by default. A test that waits for more must raise
  // sound.limit first.
  void PlayAndWait(std::size_t sectors = 4) {
    std::string error;
    ASSERT_TRUE(player.Play(error)) << error;
    ASSERT_TRUE(sound.WaitForSectors(sectors));
  }
  // Polls until the player stops; returns the errors it reported.
  std::vector<std::string> PollUntilStopped() {
    std::vector<std::string> errors;
    // The deadline keeps a player that never stops from hanging the test run; the check after the
    // loop then reports it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      std::string error;
      const State s = player.Poll(error);
      if (!error.empty()) errors.push_back(error);
      if (s == State::kStopped) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(player.state(), State::kStopped);
    return errors;
  }

  FakeCdDevice disc;
  FakeSoundOutput sound;
  // Declared after the two fakes it is built with, so it is created last and destroyed first.
  CdPlayer player{disc, sound};
};

TEST_F(CdPlayerTest, OpeningPlaysNothingAndPlayStartsAtTrackOne) {
  OpenDisc();
  EXPECT_EQ(player.state(), State::kStopped);
  EXPECT_EQ(disc.calls, std::vector<std::string>{"open"});
  EXPECT_TRUE(sound.Streams().empty());
  EXPECT_EQ(player.TrackNumber(), 1);

  PlayAndWait();
  EXPECT_EQ(player.state(), State::kPlaying);
  EXPECT_EQ(sound.Streams(), std::vector<std::vector<int32_t>>{Range(0, 4)});
  EXPECT_EQ(player.TrackNumber(), 1);
}

TEST_F(CdPlayerTest, NextAndPrevFollowTheTableOfContentsWhilePlaying) {
  OpenDisc();
  PlayAndWait();
  struct Step {
    void (CdPlayer::*command)();
    int track;
    int32_t first_sector;  // of the new stream, or -1 for none
  };
  // The tracks start at sectors 0, 40 and 70. Next on the last track neither wraps round nor
  // interrupts the sound, hence -1, while Prev on track 1 starts that track again and does open a
  // new stream.
  const Step steps[] = {
      {&CdPlayer::Next, 2, 40}, {&CdPlayer::Next, 3, 70}, {&CdPlayer::Next, 3, -1},
      {&CdPlayer::Prev, 2, 40}, {&CdPlayer::Prev, 1, 0},  {&CdPlayer::Prev, 1, 0},
  };
  std::size_t streams = 1;
  for (const Step& step : steps) {
    (player.*step.command)();
    EXPECT_EQ(player.TrackNumber(), step.track);
    EXPECT_EQ(player.state(), State::kPlaying);
    if (step.first_sector < 0) {
      // That nothing happens cannot be waited for, so a short pause gives an unwanted stream the
      // time to appear.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(sound.Streams().size(), streams);
      continue;
    }
    ++streams;
    ASSERT_TRUE(sound.WaitForSectors(4));
    ASSERT_EQ(sound.Streams().size(), streams);
    EXPECT_EQ(sound.Streams().back(), Range(step.first_sector, 4));
  }
}

TEST_F(CdPlayerTest, PrevAfterTwoSecondsGoesToTheStartOfTheTrack) {
  disc.disc = {{1, 0, 400, true}, {2, 400, 400, true}};
  // A second of CD audio has 75 sectors, so 160 sectors are 2.13 seconds and show as 2. The step
  // table above presses Prev after only 4 sectors, which is why it reaches the previous track
  // there.
  sound.limit = 560 * kCdSectorBytes;  // stops 160 sectors (over two seconds) into track 2
  OpenDisc();
  PlayAndWait(560);
  EXPECT_EQ(player.TrackNumber(), 2);
  EXPECT_EQ(player.ElapsedSeconds(), 2);
  player.Prev();
  ASSERT_TRUE(sound.WaitForSectors(4));
  EXPECT_EQ(sound.Streams().back().front(), 400);
  EXPECT_EQ(player.TrackNumber(), 2);
}

TEST_F(CdPlayerTest, StoppedNextMovesWithoutPlayingAndStopReturnsToTheTrackStart) {
  OpenDisc();
  player.Next();
  EXPECT_EQ(player.TrackNumber(), 2);
  EXPECT_EQ(player.state(), State::kStopped);
  EXPECT_TRUE(sound.Streams().empty());
  // The track chosen while stopped is where Play begins, sector 40 for track 2.
  PlayAndWait();
  EXPECT_EQ(sound.Streams().back().front(), 40);
  player.Stop();
  EXPECT_EQ(player.state(), State::kStopped);
  EXPECT_EQ(player.TrackNumber(), 2);
  EXPECT_EQ(player.ElapsedSeconds(), 0);
}

TEST_F(CdPlayerTest, PauseHoldsAndResumes) {
  OpenDisc();
  PlayAndWait();
  player.Pause();
  EXPECT_EQ(player.state(), State::kPaused);
  EXPECT_TRUE(sound.paused());
  std::string error;
  // Play on a paused disc continues the same stream, and a second Pause does the same. The single
  // stream at the end shows that nothing was started over.
  EXPECT_TRUE(player.Play(error));
  EXPECT_EQ(player.state(), State::kPlaying);
  EXPECT_FALSE(sound.paused());
  player.Pause();
  player.Pause();
  EXPECT_EQ(player.state(), State::kPlaying);
  EXPECT_EQ(sound.Streams().size(), 1u);
}

TEST_F(CdPlayerTest, CloseStopsPlaybackAndClosesTheDevice) {
  OpenDisc();
  PlayAndWait();
  player.Close();
  EXPECT_EQ(player.state(), State::kClosed);
  EXPECT_EQ(disc.calls, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(sound.PlayedBytes(), 0);
  player.Close();  // nothing more
  EXPECT_EQ(disc.calls.size(), 2u);
  // Opening again first closes a device that is open.
  OpenDisc();
  OpenDisc();
  // The second OpenDisc in a row accounts for the last close and open; the player never opens the
  // device twice without a close between.
  EXPECT_EQ(disc.calls, (std::vector<std::string>{"open", "close", "open", "close", "open"}));
}

TEST_F(CdPlayerTest, TheWholeDiscPlaysInOrderAndThenStopsAtTrackOne) {
  // The limit lies far above the 90 sectors of the disc, so the end comes from the disc and not
  // from the output.
  sound.limit = 1000 * kCdSectorBytes;
  OpenDisc();
  PlayAndWait(90);
  EXPECT_TRUE(PollUntilStopped().empty());
  // One stream holds the whole disc: passing from one track to the next does not restart the
  // output.
  EXPECT_EQ(sound.Streams(), std::vector<std::vector<int32_t>>{Range(0, 90)});
  EXPECT_EQ(player.TrackNumber(), 1);
}

TEST_F(CdPlayerTest, ReadFailureStopsWithOneError) {
  sound.limit = 1000 * kCdSectorBytes;
  disc.bad_sector = 20;
  OpenDisc();
  std::string error;
  ASSERT_TRUE(player.Play(error));
  EXPECT_EQ(PollUntilStopped(), std::vector<std::string>{"Die CD kann nicht gelesen werden."});
  // Sectors 16 to 19 are readable but are not heard, because the failed read that includes sector
  // 20 is dropped as a whole.
  EXPECT_EQ(sound.Streams().back(), Range(0, 16));
  std::string later;
  // The error is handed out once; later polls of the stopped player stay silent.
  player.Poll(later);
  EXPECT_TRUE(later.empty());
}

TEST_F(CdPlayerTest, DataTracksAreSkippedAndADiscWithoutAudioIsRefused) {
  // Audio lies in tracks 2 and 3, sectors 30 to 49, between two data tracks. Opening therefore
  // starts at track 2, and Next and Prev stop at 3 and 2.
  disc.disc = {{1, 0, 30, false}, {2, 30, 10, true}, {3, 40, 10, true}, {4, 50, 30, false}};
  sound.limit = 1000 * kCdSectorBytes;
  OpenDisc();
  EXPECT_EQ(player.TrackNumber(), 2);
  PlayAndWait(20);
  PollUntilStopped();
  EXPECT_EQ(sound.Streams().back(), Range(30, 20));  // not into the data track
  player.Next();
  player.Next();
  EXPECT_EQ(player.TrackNumber(), 3);
  player.Prev();
  player.Prev();
  EXPECT_EQ(player.TrackNumber(), 2);

  disc.disc = {{1, 0, 30, false}};
  std::string error;
  EXPECT_FALSE(player.Open(error));
  EXPECT_EQ(error, "Keine Audio-CD im Laufwerk.");
  EXPECT_EQ(player.state(), State::kClosed);
  // A disc that is refused must not leave the device open, although opening it had worked.
  EXPECT_FALSE(disc.IsOpen());
}

TEST_F(CdPlayerTest, WithoutADeviceTheButtonsDoNothing) {
  disc.open_error = "Kein CD-Laufwerk gefunden.";
  std::string error;
  EXPECT_FALSE(player.Open(error));
  EXPECT_EQ(error, "Kein CD-Laufwerk gefunden.");
  error.clear();
  // Play without a device counts as success and sets no error, since the failure was already
  // reported by Open.
  EXPECT_TRUE(player.Play(error));
  player.Next();
  player.Stop();
  player.Close();
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(disc.calls, std::vector<std::string>{"open"});
  EXPECT_TRUE(sound.Streams().empty());
  // Track 0 stands for no disc; real tracks start at 1.
  EXPECT_EQ(player.TrackNumber(), 0);
}

TEST_F(CdPlayerTest, EjectStopsClosesAndEjects) {
  OpenDisc();
  PlayAndWait();
  std::string error;
  EXPECT_TRUE(player.Eject(error));
  EXPECT_EQ(player.state(), State::kClosed);
  // Ejecting appears as a single call without a close before it, and a later Close finds nothing
  // left to do.
  EXPECT_EQ(disc.calls, (std::vector<std::string>{"open", "eject"}));
  player.Close();
  EXPECT_EQ(disc.calls.size(), 2u);
}

TEST_F(CdPlayerTest, NoSoundOutputIsReportedByPlay) {
  sound.start_error = "Keine Tonausgabe gefunden.";
  OpenDisc();
  std::string error;
  EXPECT_FALSE(player.Play(error));
  EXPECT_EQ(error, "Keine Tonausgabe gefunden.");
  EXPECT_EQ(player.state(), State::kStopped);
}

}  // namespace
}  // namespace musik::testing
