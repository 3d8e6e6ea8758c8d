// TForm1 handlers of the search commands: the eight field searches, the whole-card search and
// the track-list search, with the dialogs that ask for the terms.
#include <QComboBox>
#include <QLineEdit>

#include "app/main_window_ui.h"
#include "app/platform_ui.h"
#include "app/text_ui.h"
#include "scan/scan.h"
#include "search/search_dialogs_ui.h"

namespace {

// Terms arrive as texts of at most 255 characters.
std::string Term(const QString& text) { return ToCp1252(text).substr(0, 255); }

}  // namespace

// Has to run once before any search command: the Ask methods use both dialogs without a null
// check, and a second run would create new dialogs and connect the commands again. The form owns
// the dialogs as their Qt parent.
void TForm1::WireSearch() {
  BtnBottomDlg1 = new TBtnBottomDlg1(this);
  BtnBottomDlg4 = new TBtnBottomDlg4(this);
  // The casts give both elements one type, without which the braced list could not be deduced for
  // the loop.
  for (SearchDialogBase* dialog : {static_cast<SearchDialogBase*>(BtnBottomDlg1), static_cast<SearchDialogBase*>(BtnBottomDlg4)}) {
    // dialog is captured by value because the loop variable is gone when the signal arrives;
    // HelpFile is read through the form at that moment.
    connect(dialog, &SearchDialogBase::helpRequested, this, [this, dialog] { platform_.ShowHelp(dialog, HelpFile, 0); });
  }
  OnTriggered("nachTitelsuchen1", &TForm1::nachTitelsuchen1Click);
  OnTriggered("nachAutorsuchen1", &TForm1::nachAutorsuchen1Click);
  OnTriggered("nachSachgebiet1", &TForm1::nachSachgebiet1Click);
  OnTriggered("nachBandsuchen1", &TForm1::nachBandsuchen1Click);
  OnTriggered("nachVerlagsuchen1", &TForm1::nachVerlagsuchen1Click);
  OnTriggered("nachKlassifizierungsuchen1", &TForm1::nachKlassifizierungsuchen1Click);
  OnTriggered("nachBewertungsuchen1", &TForm1::nachBewertungsuchen1Click);
  OnTriggered("nachBemerkungsuchen1", &TForm1::nachBemerkungsuchen1Click);
  OnTriggered("ingesamterKartesuchen1", &TForm1::ingesamterKartesuchen1Click);
  OnTriggered("imTitelverzeichnissuchen1", &TForm1::imTitelverzeichnissuchen1Click);
}

// The dialog is reused, so both term fields are emptied before each run. Cancelling gives nullopt,
// while OK with empty fields gives SearchTerms holding empty strings; callers can tell the two
// apart.
std::optional<musik::SearchTerms> TForm1::AskSearchTerms(const QString& caption) {
  BtnBottomDlg1->setWindowTitle(caption);
  BtnBottomDlg1->Edit1->clear();
  BtnBottomDlg1->Edit2->clear();
  // The link word is left as it is: it shows the choice of the previous search.
  if (platform_.RunModal(*BtnBottomDlg1) != QDialog::Accepted) return std::nullopt;
  return musik::SearchTerms{Term(BtnBottomDlg1->Edit1->text()), Term(BtnBottomDlg1->ComboBox1->currentText()),
                            Term(BtnBottomDlg1->Edit2->text())};
}

std::optional<std::string> TForm1::AskSearchTerm(const QString& caption) {
  BtnBottomDlg4->setWindowTitle(caption);
  BtnBottomDlg4->Edit1->clear();
  if (platform_.RunModal(*BtnBottomDlg4) != QDialog::Accepted) return std::nullopt;
  return Term(BtnBottomDlg4->Edit1->text());
}

// Drives every search of this form. Each hit becomes the current card and is shown before the
// question, and the next call starts one position after it, so no card is offered twice. With a
// single hit at 7 the starts are 0 and 8. If the file has no cards, last_index is negative,
// find_next is not called and only the closing notice appears.
void TForm1::OfferHits(const std::function<std::optional<int32_t>(int32_t, int32_t)>& find_next,
                       const QString& closing) {
  SetBusy(true);
  // LastIndex is read once and bounds the whole scan.
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  int32_t from = 0;
  while (last_index >= 0) {
    const std::optional<int32_t> hit = find_next(last_index, from);
    if (!hit) break;
    // Lifted before the card is shown and the question asked, as the user has to answer now.
    SetBusy(false);
    card_file_.CurrentPosition = *hit;
    ShowCurrentCard();
    if (!AskQuestion(QStringLiteral("Weiter suchen?"))) return;
    from = *hit + 1;
  }
  // Reached when nothing more is found; without it a search with no hit would leave the window
  // busy.
  SetBusy(false);
  ShowNotice(closing);
}

void TForm1::FieldSearch(const QString& caption, musik::SearchedText which) {
  const std::optional<musik::SearchTerms> terms = AskSearchTerms(caption);
  if (!terms) return;
  // A new scan is opened for each hit, so nothing has to be kept while the question is open; last
  // stays the value read at the start.
  OfferHits([&](int32_t last, int32_t from) { return musik::FindNextFieldMatch(card_file_.Database, last, from, which, *terms); },
            QStringLiteral("Keinen (weitere) Datensatz gefunden!"));
}

void TForm1::WholeCardSearch() {
  const std::optional<std::string> term = AskSearchTerm(QStringLiteral("in gesamter Karte suchen..."));
  // Only a cancelled dialog stops here. An accepted empty term goes on, but CardContainsTerm
  // returns false for it on every card, so the user gets just the closing notice.
  if (!term) return;
  OfferHits([&](int32_t last, int32_t from) { return musik::FindNextWholeCardMatch(card_file_.Database, last, from, *term); },
            QStringLiteral("Keine (weitere) Karte gefunden!"));
}

void TForm1::TrackListSearch() {
  const std::optional<std::string> term = AskSearchTerm(QStringLiteral("im Titelverzeichnis suchen..."));
  if (!term) return;
  // Looks at titles and performers in the rows of the track list; playing times are not compared.
  OfferHits([&](int32_t last, int32_t from) { return musik::FindNextTrackListMatch(card_file_.Database, last, from, *term); },
            QStringLiteral("Keine (weitere) Karte gefunden!"));
}

void TForm1::nachTitelsuchen1Click() {
  // kKey takes the title from the index entry, so the card file is not opened.
  FieldSearch(QStringLiteral("Nach Titel suchen..."), musik::SearchedText::kKey);
}
void TForm1::nachAutorsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Herausgeber suchen..."), musik::SearchedText::kHerausgeber);
}
// The value passed decides what is searched, whatever the handler is called: Jahr here, then Art
// and Preis in the next two.
void TForm1::nachSachgebiet1Click() { FieldSearch(QStringLiteral("Nach Jahr suchen..."), musik::SearchedText::kJahr); }
void TForm1::nachBandsuchen1Click() { FieldSearch(QStringLiteral("Nach Art suchen..."), musik::SearchedText::kArt); }
void TForm1::nachVerlagsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Preis suchen..."), musik::SearchedText::kPreis);
}
void TForm1::nachKlassifizierungsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Klassifizierung suchen..."), musik::SearchedText::kKlassifizierung);
}
void TForm1::nachBewertungsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Bewertung suchen..."), musik::SearchedText::kBewertung);
}
void TForm1::nachBemerkungsuchen1Click() {
  FieldSearch(QStringLiteral("Nach Bemerkung suchen..."), musik::SearchedText::kBemerkung);
}
void TForm1::ingesamterKartesuchen1Click() { WholeCardSearch(); }
void TForm1::imTitelverzeichnissuchen1Click() { TrackListSearch(); }
