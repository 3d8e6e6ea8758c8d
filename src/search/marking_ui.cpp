// TForm1 handlers of the "&Markieren" menu and of paging to marked cards: marking the current
// card, marking by a field or the track list, clearing, setting or inverting every mark, and
// deleting or copying the marked cards.
#include <QCheckBox>

#include "app/main_window_ui.h"
#include "app/platform_ui.h"
#include "app/target_database_ui.h"
#include "app/text_ui.h"
#include "scan/terms.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/store_change.h"

// Ties each menu command to its handler. Every string is the handler's name without "Click"; as it
// is plain text, the compiler does not notice when one of the two is renamed alone.
void TForm1::WireMarking() {
  OnTriggered("MarkiereKarte1", &TForm1::MarkiereKarte1Click);
  OnTriggered("Kartenichtmarkieren1", &TForm1::Kartenichtmarkieren1Click);
  OnTriggered("nach1", &TForm1::nach1Click);
  OnTriggered("nachAutormarkieren1", &TForm1::nachAutormarkieren1Click);
  OnTriggered("nachJahrmarkieren1", &TForm1::nachJahrmarkieren1Click);
  OnTriggered("nachArtmarkieren1", &TForm1::nachArtmarkieren1Click);
  OnTriggered("nachSachgebietmarkieren1", &TForm1::nachSachgebietmarkieren1Click);
  OnTriggered("nachBemerkungmarkieren1", &TForm1::nachBemerkungmarkieren1Click);
  OnTriggered("nachTitelverzeichnismarkieren1", &TForm1::nachTitelverzeichnismarkieren1Click);
  OnTriggered("Alle1", &TForm1::Alle1Click);
  OnTriggered("AlleKarten1", &TForm1::AlleKarten1Click);
  OnTriggered("Markierungeninvertieren1", &TForm1::Markierungeninvertieren1Click);
  OnTriggered("Lsche1", &TForm1::Lsche1Click);
  OnTriggered("MarkierteKarteninDatei1", &TForm1::MarkierteKarteninDatei1Click);
  OnTriggered("Nchstemarkierte1", &TForm1::Nchstemarkierte1Click);
  OnTriggered("Vorherigemarkierte1", &TForm1::Vorherigemarkierte1Click);
}

// Writes the flag of the current card to the file at once. The position is checked first because
// SetCardMark throws an IoError for one past the last index; with no cards that index is -1, so
// position 0 stops here.
void TForm1::SetCurrentMark(int16_t flag) {
  SetBusy(true);
  // An empty database shows no card, so there is none to mark.
  if (card_file_.CurrentPosition > musik::ReadLastIndex(card_file_.Database)) {
    SetBusy(false);
    return;
  }
  // The held card is replaced by the record as just written, so that memory, file and check box
  // carry the same flag.
  card_file_.HeldCard = musik::SetCardMark(card_file_.Database, card_file_.CurrentPosition, flag);
  CheckBox1->setChecked(flag == musik::kMarked);
  SetBusy(false);
}

// Searches from the neighbour of the current card towards the end or the start, without wrapping
// round: at position 0 a backward search finds nothing. Only a flag of exactly 1 is a hit. The
// position changes on a hit alone.
void TForm1::GoToMarked(bool forward) {
  SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  const std::optional<int32_t> hit = musik::FindMarkedCard(card_file_.Database, last_index, card_file_.CurrentPosition, forward);
  SetBusy(false);
  if (!hit) {
    ShowNotice(QStringLiteral("Keine (weitere) markierte Karte gefunden!"));
    return;
  }
  card_file_.CurrentPosition = *hit;
  ShowCurrentCard();
}

// Brings the held card and the check box up to date after a walk that rewrote flags in the file
// only. Just the flag is taken over; the other fields of the held card stay as they are. Any flag
// other than 0 checks the box. With an empty database there is no current card to read, and the
// method returns early.
void TForm1::ShowStoredMark(int32_t last_index) {
  if (card_file_.CurrentPosition > last_index) return;
  card_file_.HeldCard.marked = musik::StoredMark(card_file_.Database, card_file_.CurrentPosition);
  CheckBox1->setChecked(card_file_.HeldCard.marked != 0);
}

// An empty answer from the dialog ends the command before anything is read or written. Matching
// cards get the flag 1 and the others keep theirs, so several searches in a row add up: marking by
// year and then by publisher leaves the cards that match either.
void TForm1::MarkByField(const QString& caption, musik::SearchedText which) {
  const std::optional<musik::SearchTerms> terms = AskSearchTerms(caption);
  if (!terms) return;
  SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  // No Progress is passed, so the walk runs to its end unless it throws.
  musik::MarkByField(card_file_.Database, last_index, which, *terms);
  ShowStoredMark(last_index);
  SetBusy(false);
}

// Works as MarkByField does, but tests the titles and performers in the track lists; a card with
// three matching rows is marked once.
void TForm1::MarkByTrackList() {
  const std::optional<std::string> term = AskSearchTerm(QStringLiteral("im Titelverzeichnis suchen..."));
  if (!term) return;
  SetBusy(true);
  // The same last index bounds the marking and the check in ShowStoredMark.
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  musik::MarkByTrackList(card_file_.Database, last_index, *term);
  ShowStoredMark(last_index);
  SetBusy(false);
}

// Serves clearing, setting and inverting alike; the caller supplies the question and the notice
// that fit the change. ShowCurrentCard comes after the rewrite so that the card is shown with its
// new flag, and the notice follows only when SetAllMarks has returned without throwing.
void TForm1::SetAllMarks(const QString& question, musik::MarkChange change, const QString& notice) {
  if (!AskQuestion(question)) return;
  SetBusy(true);
  musik::SetAllMarks(card_file_.Database, musik::ReadLastIndex(card_file_.Database), change);
  SetBusy(false);
  ShowCurrentCard();
  ShowNotice(notice);
}

void TForm1::DeleteMarkedCards() {
  if (!AskQuestion(QStringLiteral("Sollen die markierten Karten gelöscht werden?"))) return;
  SetBusy(true);
  musik::DeleteMarkedCards(card_file_.Database);
  SetBusy(false);
  // Deleting renumbers the positions: if card 0 of three is deleted, the former cards 1 and 2
  // become 0 and 1. Starting again at 0 avoids a position beyond the new last index.
  card_file_.CurrentPosition = 0;
  ShowCurrentCard();
  ShowNotice(QStringLiteral("Markierte Karten wurden gelöscht!"));
}

// Without a chosen target nothing happens. The marks in the source stay set after the copy, so the
// same set can be copied again or deleted next.
void TForm1::CopyMarkedCards() {
  const std::optional<musik::CardDatabase> target =
      ChooseTargetDatabase(platform(), this, card_file_.Database, OpenDatabaseTarget::kRefused);
  if (!target) return;
  SetBusy(true);
  try {
    // The target is neither the open database nor held by another copy, as just checked;
    // another copy may still take it in between.
    musik::CopyMarkedCards(card_file_.Database, *target);
  } catch (const musik::DatabaseBusy& busy) {
    ShowNotice(QString::fromUtf8(busy.what()));
    return;
  }
  SetBusy(false);
}

void TForm1::MarkiereKarte1Click() { SetCurrentMark(musik::kMarked); }
void TForm1::Kartenichtmarkieren1Click() { SetCurrentMark(musik::kNotMarked); }

void TForm1::nach1Click() { MarkByField(QStringLiteral("Nach Titel markieren..."), musik::SearchedText::kKey); }
// The command named after the author searches the Herausgeber field, as its caption says.
void TForm1::nachAutormarkieren1Click() {
  MarkByField(QStringLiteral("Nach Herausgeber markieren..."), musik::SearchedText::kHerausgeber);
}
void TForm1::nachJahrmarkieren1Click() {
  MarkByField(QStringLiteral("Nach Jahr markieren..."), musik::SearchedText::kJahr);
}
void TForm1::nachArtmarkieren1Click() { MarkByField(QStringLiteral("Nach Art markieren..."), musik::SearchedText::kArt); }
// Likewise, this one searches the Klassifizierung field.
void TForm1::nachSachgebietmarkieren1Click() {
  MarkByField(QStringLiteral("Nach Klassifizierung markieren..."), musik::SearchedText::kKlassifizierung);
}
void TForm1::nachBemerkungmarkieren1Click() {
  MarkByField(QStringLiteral("Nach Bemerkung markieren..."), musik::SearchedText::kBemerkung);
}
void TForm1::nachTitelverzeichnismarkieren1Click() { MarkByTrackList(); }

void TForm1::Alle1Click() {
  SetAllMarks(QStringLiteral("Alle Markierungen werden gelöscht! Fortsetzen?"), musik::MarkChange::kClear,
              QStringLiteral("Markierungen wurden entfernt."));
}
void TForm1::AlleKarten1Click() {
  SetAllMarks(QStringLiteral("Alle Karten werden markiert! Fortsetzen?"), musik::MarkChange::kSet,
              QStringLiteral("Alle Karten wurden markiert."));
}
// Cards with flag 0 become 1 and all others become 0, so inverting twice restores flags that were
// 0 or 1.
void TForm1::Markierungeninvertieren1Click() {
  SetAllMarks(QStringLiteral("Alle Karten werden invertiert! Fortsetzen?"), musik::MarkChange::kInvert,
              QStringLiteral("Alle Markierungen wurden invertiert."));
}

void TForm1::Lsche1Click() { DeleteMarkedCards(); }
void TForm1::MarkierteKarteninDatei1Click() { CopyMarkedCards(); }

void TForm1::Nchstemarkierte1Click() { GoToMarked(true); }
void TForm1::Vorherigemarkierte1Click() { GoToMarked(false); }
