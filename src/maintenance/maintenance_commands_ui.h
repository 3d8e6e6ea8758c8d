// MaintenanceCommands: card file maintenance: delete and restore, duplicate and export a card,
// the directory, erasing a database and the file info with its dialog. A database or safety
// copy that another copy of the program holds ends a command before anything is written, with
// the command guard's notice (CardWindow::Run).
#pragma once

#include <functional>

class CardWindow;
class Platform;
class TBtnBottomDlg3;
namespace musik {
class CardFile;
}

class MaintenanceCommands {
 public:
  // Begins the entry of a new card or the edit of the shown one (the card entry commands); the
  // fields keep the shown card's values.
  using BeginCardEntry = std::function<void(bool new_card)>;

  MaintenanceCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, BeginCardEntry begin_entry);

  // Delete on the page "Stammdaten" (Lschen2Click and BitBtn10Click).
  void DeleteCurrentCard();
  void Wiederherstellen1Click();
  void Duplizieren1Click();
  void Exportieren2Click();
  void Verzeichnis1Click();
  void Lschen1Click();
  void Info1Click();

  // The dialog "Datei-Info...", created on first use and kept for the rest of the run.
  TBtnBottomDlg3* BtnBottomDlg3();

 private:
  TBtnBottomDlg3* info_dialog_ = nullptr;

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  BeginCardEntry begin_entry_;
};
