// ListCommands: the commands of the menu "&Liste" (the list of all cards and the four lists
// of one value) with the list dialog they fill and show.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "search/ask_terms_ui.h"
#include "store/records.h"

class CardWindow;
class Platform;
class TBtnBottomDlg5;
namespace musik {
class CardFile;
}

class ListCommands {
 public:
  ListCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, AskTerm ask_term);

  void ListeallerKarten1Click();
  void ListeeinesHerausgebers1Click();
  void ListeeinerKlassifizierung1Click();
  void ListeeinerBewertung1Click();
  void ListeeinerArt1Click();

  // The list dialog, created on first use and kept for the rest of the run; it keeps its own
  // state (SelectedListRow).
  TBtnBottomDlg5* BtnBottomDlg5();

 private:
  TBtnBottomDlg5* list_dialog_ = nullptr;

  void ShowListOfOneValue(const QString& caption, musik::CardField field);
  // Shows the filled list dialog and makes the card chosen with "Gehe zu" current.
  void ShowListDialog();

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  AskTerm ask_term_;
};
