/*
 * Runs the search commands: one dialog run collects the terms, a cancelled dialog ends the command
 * with nothing changed, and otherwise OfferHits steps through the matches. The three kinds of
 * search differ in the function they hand to OfferHits, which gets the last index and a starting
 * position and gives the next hit. Showing a hit moves the card file's CurrentPosition, so a
 * search leaves the user on the card shown last. Both dialogs are created once and reused, so what
 * is not cleared before a run carries over from the previous one.
 */
#include "search/search_commands_ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "scan/scan.h"
#include "scan/whole_card_search.h"
#include "search/search_dialogs_ui.h"

namespace {

// Terms arrive as texts of at most 255 characters.
std::string Term(const QString& text) { return ToCp1252(text).substr(0, 255); }

}  // namespace

SearchCommands::SearchCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window)
    : card_file_(card_file), platform_(platform), window_(window) {}

// The dialog is also the context object, so the connection ends with it. The help file is looked
// up at the moment of the request, so a later change of CurrentHelpFile is followed. The lambda
// holds `this`, which must therefore outlive the use of the dialog.
void SearchCommands::ConnectHelp(SearchDialogBase* dialog) {
  QObject::connect(dialog, &SearchDialogBase::helpRequested, dialog,
                   [this, dialog] { platform_.ShowHelp(dialog, window_.CurrentHelpFile(), 0); });
}

TBtnBottomDlg1* SearchCommands::BtnBottomDlg1() {
  // The window widget is the Qt parent and deletes the dialog; the pointer here does not own it.
  // Help is connected only on creation, because connecting again on a later call would show the
  // help twice for one press.
  if (terms_dialog_ == nullptr) {
    terms_dialog_ = new TBtnBottomDlg1(window_.window_widget());
    ConnectHelp(terms_dialog_);
  }
  return terms_dialog_;
}

TBtnBottomDlg4* SearchCommands::BtnBottomDlg4() {
  if (term_dialog_ == nullptr) {
    term_dialog_ = new TBtnBottomDlg4(window_.window_widget());
    ConnectHelp(term_dialog_);
  }
  return term_dialog_;
}

std::optional<musik::SearchTerms> SearchCommands::AskSearchTerms(const QString& caption) {
  TBtnBottomDlg1& dialog = *BtnBottomDlg1();
  dialog.setWindowTitle(caption);
  dialog.Edit1->clear();
  dialog.Edit2->clear();
  // The link word is left as it is: it shows the choice of the previous search.
  if (platform_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  // The link word is taken as the text in the box, not as an item index, and goes through the same
  // conversion and cut as the two terms.
  return musik::SearchTerms{Term(dialog.Edit1->text()), Term(dialog.ComboBox1->currentText()),
                            Term(dialog.Edit2->text())};
}

std::optional<std::string> SearchCommands::AskSearchTerm(const QString& caption) {
  TBtnBottomDlg4& dialog = *BtnBottomDlg4();
  dialog.setWindowTitle(caption);
  dialog.Edit1->clear();
  if (platform_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  return Term(dialog.Edit1->text());
}

void SearchCommands::OfferHits(const std::function<std::optional<int32_t>(int32_t, int32_t)>& find_next,
                               const QString& closing) {
  window_.SetBusy(true);
  // LastIndex is read once and bounds the whole scan.
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  // Positions run from 0 to last_index inclusive. With last_index 4, a hit at 2 makes the next
  // call start at 3, and a hit at 4 makes it start at 5; find_next must answer such a start past
  // the end with nothing. A negative last_index skips the loop and goes straight to the closing
  // notice.
  int32_t from = 0;
  while (last_index >= 0) {
    const std::optional<int32_t> hit = find_next(last_index, from);
    if (!hit) break;
    window_.SetBusy(false);
    card_file_.CurrentPosition = *hit;
    window_.ShowCurrentCard();
    // Declining leaves the hit as the current card and skips the closing notice, which is kept for
    // a search that ran out of hits.
    if (!window_.AskQuestion(QStringLiteral("Weiter suchen?"))) return;
    from = *hit + 1;
  }
  window_.SetBusy(false);
  window_.ShowNotice(closing);
}

void SearchCommands::FieldSearch(const QString& caption, musik::SearchedText which) {
  const std::optional<musik::SearchTerms> terms = AskSearchTerms(caption);
  if (!terms) return;
  OfferHits([&](int32_t last, int32_t from) { return musik::FindNextFieldMatch(card_file_.Database, last, from, which, *terms); },
            QStringLiteral("Keinen (weitere) Datensatz gefunden!"));
}

void SearchCommands::WholeCardSearch() {
  const std::optional<std::string> term = AskSearchTerm(QStringLiteral("in gesamter Karte suchen..."));
  if (!term) return;
  // One walk for the whole command: each Ja takes the next hit from what it has tested. It
  // is made anew when another program changed a file while the question was open (ours
  // cannot: the question is modal and the database is locked).
  std::unique_ptr<musik::WholeCardSearch> search;
  OfferHits(
      [&](int32_t last, int32_t from) {
        // The null test must come first, since there is no walk to ask on the first call. A walk
        // made anew still continues behind the last hit, because `from` comes from OfferHits, and
        // it keeps the same upper bound `last`.
        if (!search || search->FilesChanged()) {
          search.reset();  // its files let go before the new scan opens them
          search = std::make_unique<musik::WholeCardSearch>(card_file_.Database, last, *term);
        }
        return search->FindNext(from);
      },
      QStringLiteral("Keine (weitere) Karte gefunden!"));
}

void SearchCommands::TrackListSearch() {
  const std::optional<std::string> term = AskSearchTerm(QStringLiteral("im Titelverzeichnis suchen..."));
  if (!term) return;
  OfferHits([&](int32_t last, int32_t from) { return musik::FindNextTrackListMatch(card_file_.Database, last, from, *term); },
            QStringLiteral("Keine (weitere) Karte gefunden!"));
}

void SearchCommands::nachTitelsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Titel suchen..."), musik::SearchedText::kKey);
}
void SearchCommands::nachAutorsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Herausgeber suchen..."), musik::SearchedText::kHerausgeber);
}
// The handler names here do not tell the field: this one searches kJahr, and the next two search
// kArt and kPreis. Go by the SearchedText value when changing them.
void SearchCommands::nachSachgebiet1Click() { FieldSearch(QStringLiteral("Nach Jahr suchen..."), musik::SearchedText::kJahr); }
void SearchCommands::nachBandsuchen1Click() { FieldSearch(QStringLiteral("Nach Art suchen..."), musik::SearchedText::kArt); }
void SearchCommands::nachVerlagsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Preis suchen..."), musik::SearchedText::kPreis);
}
void SearchCommands::nachKlassifizierungsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Klassifizierung suchen..."), musik::SearchedText::kKlassifizierung);
}
void SearchCommands::nachBewertungsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Bewertung suchen..."), musik::SearchedText::kBewertung);
}
void SearchCommands::nachBemerkungsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Bemerkung suchen..."), musik::SearchedText::kBemerkung);
}
void SearchCommands::ingesamterKartesuchen1Click() { WholeCardSearch(); }
void SearchCommands::imTitelverzeichnissuchen1Click() { TrackListSearch(); }
