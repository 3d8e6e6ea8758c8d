/*
 * Carries out the marking menu commands on the open card file. The click handlers at the end only
 * supply a flag, field, change or direction; the methods above them ask the user, call the musik
 * functions and show the result. Questions and term dialogs come before the busy state, and
 * LastIndex is read after them, right before the work. Marking runs over many cards go through
 * RunMarking, whose result decides whether a count or notice appears. CurrentPosition in the card
 * file is what the single-card and paging commands start from.
 */
#include "search/marking_commands_ui.h"

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/target_database_ui.h"
#include "cardfile/card_file.h"
#include "scan/terms.h"
#include "search/duplicate_cards.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/store_change.h"

namespace {

// Used by AnyMarked before a command starts and by CopyMarkedCards for a copy that finds nothing.
const char kNoneMarked[] = "Es sind keine Karten markiert.";

}  // namespace

// The two callbacks fetch the search terms; an empty optional from either ends its command before
// the database is read.
MarkingCommands::MarkingCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window,
                                 AskTerms ask_terms, AskTerm ask_term)
    : card_file_(card_file),
      platform_(platform),
      window_(window),
      ask_terms_(std::move(ask_terms)),
      ask_term_(std::move(ask_term)) {}

// Flags the card at CurrentPosition at once, without a question or a progress display.
void MarkingCommands::SetCurrentMark(int16_t flag) {
  window_.SetBusy(true);
  // An empty database shows no card, so there is none to mark.
  if (card_file_.CurrentPosition > musik::ReadLastIndex(card_file_.Database)) {
    // LastIndex is the count minus 1, so with no cards it is -1 and position 0 already lies past
    // it. The busy state has to be lifted on this way out too.
    window_.SetBusy(false);
    return;
  }
  // SetCardMark returns the card as stored, so the held copy carries the new flag along with the
  // bytes now in the file.
  card_file_.HeldCard = musik::SetCardMark(card_file_.Database, card_file_.CurrentPosition, flag);
  window_.ShowMark(flag == musik::kMarked);
  window_.SetBusy(false);
}

// The search begins beside the current card, so repeating the command steps through the marked
// ones: with 2 and 5 marked and 2 current, forward goes to 5, and once more gives the notice and
// stays at 5.
void MarkingCommands::GoToMarked(bool forward) {
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  const std::optional<int32_t> hit = musik::FindMarkedCard(card_file_.Database, last_index, card_file_.CurrentPosition, forward);
  window_.SetBusy(false);
  if (!hit) {
    window_.ShowNotice(QStringLiteral("Keine (weitere) markierte Karte gefunden!"));
    return;
  }
  card_file_.CurrentPosition = *hit;
  window_.ShowCurrentCard();
}

// Returns false only for a stopped run. Any other exception, such as an IoError, passes through to
// the caller.
bool MarkingCommands::RunMarking(const std::function<void(musik::Progress*)>& marking) {
  // "Abbrechen" ends the run; the flags written until then stay, and nothing is said.
  const auto progress = platform_.StartProgress(window_.window_widget(), QStringLiteral("Markieren"), true);
  try {
    marking(progress.get());
  } catch (const musik::Cancelled&) {
    return false;
  }
  return true;
}

void MarkingCommands::MarkByField(const QString& caption, musik::SearchedText which) {
  const std::optional<musik::SearchTerms> terms = ask_terms_(caption);
  if (!terms) return;
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  // Assigned only when the marking returns, so after a stop it is still 0 although cards may have
  // been marked; hence the test of `done` before it is shown.
  int32_t marked = 0;
  const bool done = RunMarking([&](musik::Progress* progress) {
    marked = musik::MarkByField(card_file_.Database, last_index, which, *terms, progress);
  });
  // Needed after a stop as well: the card on display may be among those already written.
  window_.ShowStoredMark(last_index);
  if (done) ShowMarkedCount(marked);
  window_.SetBusy(false);
}

// The number counts index positions that matched, including cards that were marked before, so the
// same search run twice shows the same number.
void MarkingCommands::ShowMarkedCount(int32_t marked) {
  window_.ShowStatusText(QString::number(marked) + QStringLiteral(" Karten markiert."));
}

// Takes one term, where MarkByField takes a pair.
void MarkingCommands::MarkByTrackList() {
  const std::optional<std::string> term = ask_term_(QStringLiteral("im Titelverzeichnis suchen..."));
  if (!term) return;
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  int32_t marked = 0;
  const bool done = RunMarking([&](musik::Progress* progress) {
    marked = musik::MarkByTrackList(card_file_.Database, last_index, *term, progress);
  });
  window_.ShowStoredMark(last_index);
  if (done) ShowMarkedCount(marked);
  window_.SetBusy(false);
}

void MarkingCommands::MarkDuplicateCards() {
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  int32_t marked = 0;
  const bool done = RunMarking([&](musik::Progress* progress) {
    marked = musik::MarkDuplicateCards(card_file_.Database, last_index, progress);
  });
  window_.ShowStoredMark(last_index);
  window_.SetBusy(false);
  // Without this return a stopped run, with `marked` still 0, would be reported as having found no
  // duplicates.
  if (!done) return;
  window_.ShowNotice(marked == 0 ? QStringLiteral("Keine doppelten Karten gefunden.")
                                 : QString::number(marked) + QStringLiteral(" doppelte Karten markiert."));
}

// A stopped kInvert leaves the runs already written inverted; starting it again turns those back
// while inverting the rest.
void MarkingCommands::SetAllMarks(const QString& question, musik::MarkChange change, const QString& notice) {
  if (!window_.AskQuestion(question)) return;
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  const bool done = RunMarking([&](musik::Progress* progress) {
    musik::SetAllMarks(card_file_.Database, last_index, change, progress);
  });
  window_.SetBusy(false);
  window_.ShowCurrentCard();
  if (done) window_.ShowNotice(notice);
}

// Checks for marked cards first, so that the question is asked only when there is something to
// delete.
void MarkingCommands::DeleteMarkedCards() {
  if (!AnyMarked(musik::AnyCardToDelete)) return;
  if (!window_.AskQuestion(QStringLiteral("Sollen die markierten Karten gelöscht werden?"))) return;
  window_.SetBusy(true);
  {
    // Half a deletion is no deletion: the progress has no "Abbrechen".
    const auto progress =
        platform_.StartProgress(window_.window_widget(), QStringLiteral("Markierte Karten löschen"), false);
    musik::DeleteMarkedCards(card_file_.Database, progress.get());
  }
  window_.SetBusy(false);
  // Kept entries move up in the new index, so the old position may name another card or none: with
  // 0 and 1 deleted out of five, the card at 4 is now at 2.
  card_file_.CurrentPosition = 0;
  window_.ShowCurrentCard();
  window_.ShowNotice(QStringLiteral("Markierte Karten wurden gelöscht!"));
}

// The caller passes its own condition because the two differ: a card with the flag 2 would be
// deleted but not copied.
bool MarkingCommands::AnyMarked(bool (*any)(const musik::CardDatabase&)) {
  window_.SetBusy(true);
  const bool marked = any(card_file_.Database);
  window_.SetBusy(false);
  if (!marked) window_.ShowNotice(QString::fromUtf8(kNoneMarked));
  return marked;
}

// Leaves the open database and its current position as they are.
void MarkingCommands::CopyMarkedCards() {
  if (!AnyMarked(musik::AnyCardToCopy)) return;
  const std::optional<musik::CardDatabase> target =
      ChooseTargetDatabase(platform_, window_.window_widget(), card_file_.Database, OpenDatabaseTarget::kRefused);
  if (!target) return;
  window_.SetBusy(true);
  // The target is neither the open database nor held by another copy, as just checked;
  // another copy may still take it in between (the command guard then shows the notice).
  const auto progress =
      platform_.StartProgress(window_.window_widget(), QStringLiteral("Markierte Karten in Datei"), false);
  const musik::CopyOutcome outcome = musik::CopyMarkedCards(card_file_.Database, *target, progress.get());
  window_.SetBusy(false);
  // The copy reads the flags itself, so it can find none even though AnyMarked did, if they
  // changed in between.
  if (outcome == musik::CopyOutcome::kNoneMarked) window_.ShowNotice(QString::fromUtf8(kNoneMarked));
}

void MarkingCommands::MarkiereKarte1Click() { SetCurrentMark(musik::kMarked); }
void MarkingCommands::Kartenichtmarkieren1Click() { SetCurrentMark(musik::kNotMarked); }

// kKey is matched against the index alone; the field commands below read the cards.
void MarkingCommands::nach1Click() { MarkByField(QStringLiteral("Nach Titel markieren..."), musik::SearchedText::kKey); }
void MarkingCommands::nachAutormarkieren1Click() {
  MarkByField(QStringLiteral("Nach Herausgeber markieren..."), musik::SearchedText::kHerausgeber);
}
void MarkingCommands::nachJahrmarkieren1Click() {
  MarkByField(QStringLiteral("Nach Jahr markieren..."), musik::SearchedText::kJahr);
}
void MarkingCommands::nachArtmarkieren1Click() { MarkByField(QStringLiteral("Nach Art markieren..."), musik::SearchedText::kArt); }
void MarkingCommands::nachSachgebietmarkieren1Click() {
  MarkByField(QStringLiteral("Nach Klassifizierung markieren..."), musik::SearchedText::kKlassifizierung);
}
void MarkingCommands::nachBemerkungmarkieren1Click() {
  MarkByField(QStringLiteral("Nach Bemerkung markieren..."), musik::SearchedText::kBemerkung);
}
void MarkingCommands::nachTitelverzeichnismarkieren1Click() { MarkByTrackList(); }
void MarkingCommands::DoppelteKartenmarkieren1Click() { MarkDuplicateCards(); }

void MarkingCommands::Alle1Click() {
  SetAllMarks(QStringLiteral("Alle Markierungen werden gelöscht! Fortsetzen?"), musik::MarkChange::kClear,
              QStringLiteral("Markierungen wurden entfernt."));
}
void MarkingCommands::AlleKarten1Click() {
  SetAllMarks(QStringLiteral("Alle Karten werden markiert! Fortsetzen?"), musik::MarkChange::kSet,
              QStringLiteral("Alle Karten wurden markiert."));
}
// Twice in a row restores the flags 0 and 1, but any other value becomes 0 and then 1.
void MarkingCommands::Markierungeninvertieren1Click() {
  SetAllMarks(QStringLiteral("Alle Karten werden invertiert! Fortsetzen?"), musik::MarkChange::kInvert,
              QStringLiteral("Alle Markierungen wurden invertiert."));
}

void MarkingCommands::Lsche1Click() { DeleteMarkedCards(); }
void MarkingCommands::MarkierteKarteninDatei1Click() { CopyMarkedCards(); }

void MarkingCommands::Nchstemarkierte1Click() { GoToMarked(true); }
void MarkingCommands::Vorherigemarkierte1Click() { GoToMarked(false); }
