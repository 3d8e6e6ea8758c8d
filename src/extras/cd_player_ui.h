// TForm2: the CD player window "CD-Player..." with the media player's six buttons, the
// track and time display and the help button. The device is open from the window's opening to
// its closing; minimizing does not close it.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

#include "extras/cd_player.h"

class QLabel;
class Platform;
class QPushButton;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  // Runs one of the window's commands through the program's command guard.
  using Guard = std::function<void(const std::function<void()>& command)>;

  // Plays on the platform's CD drive and sound output and shows its errors in the platform's
  // error box.
  TForm2(QWidget* parent, Platform& platform, Guard guard);

  QWidget* MediaPlayer1 = nullptr;
  QPushButton* btPlay = nullptr;
  QPushButton* btPause = nullptr;
  QPushButton* btStop = nullptr;
  QPushButton* btNext = nullptr;
  QPushButton* btPrev = nullptr;
  QPushButton* btEject = nullptr;
  QLabel* Label1 = nullptr;  // track number and elapsed time
  QPushButton* BitBtn1 = nullptr;

  // Opened: opens the device anew. Closed: stops and closes it.
  void FormActivate();
  void FormDeactivate();
  void BitBtn1Click();
  musik::CdPlayer& player() { return player_; }

 signals:
  // The help button was clicked.
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void OnButton(QPushButton* button, void (TForm2::*command)());
  void PlayClick();
  void PauseClick();
  void StopClick();
  void NextClick();
  void PrevClick();
  void EjectClick();
  // Shows the player's error in the platform's error box.
  void Report(const std::string& error);
  // Polls the player and shows its track and time.
  void Refresh();

  Platform& platform_;
  Guard guard_;
  musik::CdPlayer player_;
  QTimer refresh_timer_;
};
