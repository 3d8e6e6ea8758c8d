/*
 * Checks the CD player window from the menu entry to the fake device and sound output. WithPlayer
 * opens the window, runs the steps of the test while it is visible and then closes it, so the code
 * after it sees the state left by closing. Inside the steps the buttons are clicked and compared
 * with the sector streams, the label and the device calls. The device belongs to one showing of
 * the window: opening the window opens it, and closing stops the sound and releases it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "extras/accessories_commands_ui.h"
#include "extras/cd_player_ui.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

using State = CdPlayer::State;

class CdPlayerWindowTest : public FormTest {
 protected:
  // Chooses "&Player"; `steps` runs while the window is shown, then the window is closed.
  void WithPlayer(std::function<void(TForm2&)> steps) {
    // The handler is queued before the menu entry is triggered, because it runs while the trigger
    // is still showing the dialog. Failed ASSERT lines in the steps leave only the steps, so the
    // window is still closed afterwards.
    platform.dialogs.push_back([steps](QDialog& d) {
      auto& player = dynamic_cast<TForm2&>(d);
      EXPECT_EQ(player.windowTitle(), QStringLiteral("CD-Player..."));
      player.show();
      QApplication::processEvents();
      steps(player);
      // Closing goes through reject(), the way a dialog is dismissed, so the cleanup is tested
      // without any button for it.
      player.reject();
      return player.result();
    });
    Trigger("Player1");
  }
};

TEST_F(CdPlayerWindowTest, PlayNextPrevAndClosingStopsAndClosesTheDevice) {
  WithPlayer([&](TForm2& w) {
    for (QPushButton* b : {w.btPlay, w.btPause, w.btStop, w.btNext, w.btPrev, w.btEject}) {
      EXPECT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    }
    // Opening the window opens the device and plays nothing.
    EXPECT_EQ(platform.cd.calls, std::vector<std::string>{"open"});
    EXPECT_TRUE(platform.sound.Streams().empty());
    // The label shows the track with two digits and the time as minutes and seconds, and it is
    // filled before anything is played.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Titel 01   00:00"));

    w.btPlay->click();
    ASSERT_TRUE(platform.sound.WaitForSectors(4));
    EXPECT_EQ(platform.sound.Streams().back().front(), 0);
    w.btNext->click();
    ASSERT_TRUE(platform.sound.WaitForSectors(4));
    // Sector 40 is the start of track 2 on the fake disc, so the click moved the sound and not
    // only the label.
    EXPECT_EQ(platform.sound.Streams().back().front(), 40);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Titel 02   00:00"));
    w.btPrev->click();
    ASSERT_TRUE(platform.sound.WaitForSectors(4));
    EXPECT_EQ(platform.sound.Streams().back().front(), 0);
    EXPECT_EQ(w.player().state(), State::kPlaying);
  });
  EXPECT_EQ(platform.cd.calls, (std::vector<std::string>{"open", "close"}));
  // The window object outlives its closing, so its player can still be asked for its state.
  EXPECT_EQ(form->accessories().Form2()->player().state(), State::kClosed);
  EXPECT_EQ(platform.sound.PlayedBytes(), 0);
  EXPECT_TRUE(platform.shown.empty());

  // Each showing opens the device anew.
  WithPlayer([&](TForm2&) { EXPECT_EQ(platform.cd.calls.size(), 3u); });
  // The second showing reuses the window but adds its own open and close.
  EXPECT_EQ(platform.cd.calls, (std::vector<std::string>{"open", "close", "open", "close"}));
}

TEST_F(CdPlayerWindowTest, HelpShowsTopic700AndTheCdGoesOnPlaying) {
  WithPlayer([&](TForm2& w) {
    w.btPlay->click();
    ASSERT_TRUE(platform.sound.WaitForSectors(4));
    w.BitBtn1->click();
    ASSERT_EQ(platform.help_calls.size(), 1u);
    EXPECT_EQ(platform.help_calls[0], std::make_pair(QStringLiteral("musik.hlp"), 700));
    EXPECT_EQ(w.player().state(), State::kPlaying);
    EXPECT_EQ(platform.cd.calls, std::vector<std::string>{"open"});
    // Still one stream: the help call neither stopped the CD nor started it anew.
    EXPECT_EQ(platform.sound.Streams().size(), 1u);
  });
  EXPECT_EQ(form->HelpFile, QStringLiteral("musik.hlp"));  // for the rest of the run
}

// Minimizing and restoring send hide and show events of the window system; only closing the
// player stops the CD.
TEST_F(CdPlayerWindowTest, MinimizingAndRestoringLeaveTheCdPlaying) {
  WithPlayer([&](TForm2& w) {
    w.btPlay->click();
    ASSERT_TRUE(platform.sound.WaitForSectors(4));
    // The events are processed before the state is read, otherwise a reaction to hiding the window
    // could come too late to be noticed.
    w.showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(w.player().state(), State::kPlaying);
    w.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w.player().state(), State::kPlaying);
    EXPECT_EQ(platform.cd.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(platform.sound.Streams().size(), 1u);
  });
  // The only close comes from WithPlayer ending the window, not from minimizing it.
  EXPECT_EQ(platform.cd.calls, (std::vector<std::string>{"open", "close"}));
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(CdPlayerWindowTest, MissingDriveIsReportedOnceAndTheWindowStaysOpen) {
  platform.cd.open_error = "Kein CD-Laufwerk gefunden.";
  WithPlayer([&](TForm2& w) {
    // The error is already there when the steps begin, since opening the window is what tries the
    // drive.
    EXPECT_EQ(platform.Errors(), std::vector<QString>{QStringLiteral("Kein CD-Laufwerk gefunden.")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Keine CD"));
    // None of these clicks may add a message or start a stream; the error count is checked again
    // after closing.
    for (QPushButton* b : {w.btPlay, w.btNext, w.btStop, w.btEject}) b->click();
    EXPECT_TRUE(platform.sound.Streams().empty());
  });
  // Closing the window finds no device to stop and reports nothing more.
  EXPECT_EQ(platform.Errors().size(), 1u);
  // No close follows, because the open did not succeed.
  EXPECT_EQ(platform.cd.calls, std::vector<std::string>{"open"});
}

TEST_F(CdPlayerWindowTest, EjectStopsAndEjectsTheDisc) {
  WithPlayer([&](TForm2& w) {
    w.btPlay->click();
    ASSERT_TRUE(platform.sound.WaitForSectors(4));
    w.btEject->click();
    EXPECT_EQ(w.player().state(), State::kClosed);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Keine CD"));
  });
  // Eject already released the device, so closing the window afterwards adds no close of its own.
  EXPECT_EQ(platform.cd.calls, (std::vector<std::string>{"open", "eject"}));
  EXPECT_TRUE(platform.shown.empty());
}

}  // namespace
}  // namespace musik::testing
