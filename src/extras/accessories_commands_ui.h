// AccessoriesCommands: the calendar "&Kalender...", the about box "Ü&ber..." and the CD player
// "&Player", with their windows; the welcome window is created and never shown.
#pragma once

class CardWindow;
class Platform;
class TBtnBottomDlg;
class TForm2;
class TForm3;
class TForm4;

class AccessoriesCommands {
 public:
  AccessoriesCommands(Platform& platform, CardWindow& window);

  void Kalender1Click();
  void ber1Click();
  void Player1Click();

  // The windows, created once and kept for the whole run.
  TBtnBottomDlg* BtnBottomDlg = nullptr;  // the calendar
  TForm3* Form3 = nullptr;                // the welcome window
  TForm4* Form4 = nullptr;                // the about box
  TForm2* Form2 = nullptr;                // the CD player

 private:
  Platform& platform_;
  CardWindow& window_;
};
