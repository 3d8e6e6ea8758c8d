// MarkingCommands: the commands of the menu "&Markieren" and the paging to marked cards:
// marking the current card, marking by a field or the track list, marking the duplicate
// cards, clearing, setting or
// inverting every mark, and deleting or copying the marked cards.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "search/ask_terms_ui.h"
#include "scan/terms.h"

class CardWindow;
class Platform;
namespace musik {
struct CardDatabase;
class CardFile;
class Progress;
enum class SearchedText;
enum class MarkChange;
}

class MarkingCommands {
 public:
  MarkingCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, AskTerms ask_terms,
                  AskTerm ask_term);

  void SetCurrentMark(int16_t flag);
  void GoToMarked(bool forward);
  void MarkByField(const QString& caption, musik::SearchedText which);
  void MarkByTrackList();
  void MarkDuplicateCards();
  void SetAllMarks(const QString& question, musik::MarkChange change, const QString& notice);
  void DeleteMarkedCards();
  void CopyMarkedCards();

  void MarkiereKarte1Click();
  void Kartenichtmarkieren1Click();
  void nach1Click();
  void nachAutormarkieren1Click();
  void nachJahrmarkieren1Click();
  void nachArtmarkieren1Click();
  void nachSachgebietmarkieren1Click();
  void nachBemerkungmarkieren1Click();
  void nachTitelverzeichnismarkieren1Click();
  void DoppelteKartenmarkieren1Click();
  void Alle1Click();
  void AlleKarten1Click();
  void Markierungeninvertieren1Click();
  void Lsche1Click();
  void MarkierteKarteninDatei1Click();
  void Nchstemarkierte1Click();
  void Vorherigemarkierte1Click();

 private:
  // Runs a marking walk under a progress dialog; false when the user stopped it.
  bool RunMarking(const std::function<void(musik::Progress*)>& marking);
  // "<n> Karten markiert." in the status line.
  void ShowMarkedCount(int32_t marked);
  // Whether `any` finds a card of the marked set; if not, the notice that none is marked.
  bool AnyMarked(bool (*any)(const musik::CardDatabase&));

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  AskTerms ask_terms_;
  AskTerm ask_term_;
};
