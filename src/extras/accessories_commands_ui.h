// AccessoriesCommands: the calendar "&Kalender...", the about box "Ü&ber..." and the CD player
// "&Player", with their windows; the welcome window is never shown.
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

  // The windows, each created on first use and kept for the rest of the run.
  TBtnBottomDlg* BtnBottomDlg();  // the calendar
  TForm3* Form3();                // the welcome window
  TForm4* Form4();                // the about box
  TForm2* Form2();                // the CD player

 private:
  TBtnBottomDlg* calendar_ = nullptr;
  TForm3* welcome_ = nullptr;
  TForm4* about_box_ = nullptr;
  TForm2* player_ = nullptr;

  Platform& platform_;
  CardWindow& window_;
};
