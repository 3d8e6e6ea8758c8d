// SearchCommands: the commands of the menu "&Suchen" (the eight field searches, the whole-card
// search and the track-list search) with the two dialogs that ask for the terms, which the
// marking, the lists and the printouts use too.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scan/terms.h"

class CardWindow;
class Platform;
class TBtnBottomDlg1;
class TBtnBottomDlg4;
class SearchDialogBase;
namespace musik {
class CardFile;
enum class SearchedText;
}

class SearchCommands {
 public:
  SearchCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window);

  // The two terms and their link word from TBtnBottomDlg1, or the one term from
  // TBtnBottomDlg4, captioned `caption`; nothing when the dialog is cancelled.
  std::optional<musik::SearchTerms> AskSearchTerms(const QString& caption);
  std::optional<std::string> AskSearchTerm(const QString& caption);

  void FieldSearch(const QString& caption, musik::SearchedText which);
  void WholeCardSearch();
  void TrackListSearch();

  void nachTitelsuchen1Click();
  void nachAutorsuchen1Click();
  void nachSachgebiet1Click();
  void nachBandsuchen1Click();
  void nachVerlagsuchen1Click();
  void nachKlassifizierungsuchen1Click();
  void nachBewertungsuchen1Click();
  void nachBemerkungsuchen1Click();
  void ingesamterKartesuchen1Click();
  void imTitelverzeichnissuchen1Click();

  // The search dialogs, each created on first use and kept for the rest of the run.
  TBtnBottomDlg1* BtnBottomDlg1();
  TBtnBottomDlg4* BtnBottomDlg4();

 private:
  // Connects the help button of a search dialog just created.
  void ConnectHelp(SearchDialogBase* dialog);

  TBtnBottomDlg1* terms_dialog_ = nullptr;
  TBtnBottomDlg4* term_dialog_ = nullptr;

  // Offers the hits of a search one by one from the first card: find_next(last_index, from)
  // gives the next hit at or after `from`; `closing` is the notice after the last one.
  void OfferHits(const std::function<std::optional<int32_t>(int32_t, int32_t)>& find_next, const QString& closing);

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
};
