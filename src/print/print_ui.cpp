// TForm1 handlers of the menu "&Ausdrucken" and of "&Drucker einstellen...": card blocks,
// list printouts, the search-term printout and the cassette inlay on the current printer.
#include <QLabel>

#include "app/main_window_ui.h"
#include "print/card_printouts.h"
#include "print/cassette_inlay.h"
#include "print/printer_ui.h"
#include "search/search_commands_ui.h"

namespace {

// Two lines: "Druckerfehler!" and the request below it (the message box breaks at "\n").
const QString kPrinterError = QStringLiteral(
    "Druckerfehler!\nBitte kontrollieren Sie Ihren Drucker und starten Sie die Funktion dann erneut.");
const QString kWithTracksQuestion = QStringLiteral("Wollen Sie das Titlelverzeichnis mit ausdrucken lassen?");

// After a printout: a job written to a file names the file in the status line; a printer that
// failed after its test, or a job that could not be handed on, gets the printer notice.
void FinishJob(TForm1& form, bool printed) {
  const Printer::JobOutcome outcome = form.CurrentPrinter->TakeOutcome();
  if (!printed || outcome.failed) {
    form.ShowNotice(kPrinterError);
  } else if (!outcome.saved_file.isEmpty()) {
    form.Label9->setText(QStringLiteral("Ausdruck gespeichert: ") + outcome.saved_file);
  }
}

// All or the marked cards as card blocks; the shown card is read again afterwards.
void PrintCardRun(TForm1& form, const QString& question, musik::CardFilter filter) {
  const bool with_tracks = form.AskQuestion(question);
  if (!form.TestPrinter()) return;
  form.SetBusy(true);
  const bool printed = musik::PrintCards(form.card_file().Database, filter, with_tracks, form.CurrentPrinter->TextDevice());
  form.SetBusy(false);
  FinishJob(form, printed);
  form.ShowCurrentCard();
}

// A list of all or the marked cards in the list layout of the moment.
void PrintList(TForm1& form, const char* heading, musik::CardFilter filter) {
  if (!form.TestPrinter()) return;
  form.SetBusy(true);
  const bool printed =
      musik::PrintCardList(form.card_file().Database, filter, heading, form.ListLayout(), form.CurrentPrinter->TextDevice());
  form.SetBusy(false);
  FinishJob(form, printed);
}

}  // namespace

void TForm1::WirePrinting() {
  if (!CurrentPrinter) CurrentPrinter = std::make_shared<QtPrinter>();
  OnTriggered("Karteikarte1", &TForm1::Karteikarte1Click);
  OnTriggered("AlleKartendrucken1", &TForm1::AlleKartendrucken1Click);
  OnTriggered("alleMarkiertendrucken1", &TForm1::alleMarkiertendrucken1Click);
  OnTriggered("ListeallerKarten2", &TForm1::ListeallerKarten2Click);
  OnTriggered("Listedermarkierten1", &TForm1::Listedermarkierten1Click);
  OnTriggered("Alleeines1", &TForm1::Alleeines1Click);
  OnTriggered("Cassetteneinlage1", &TForm1::Cassetteneinlage1Click);
  OnTriggered("Druckereinstellen1", &TForm1::Druckereinstellen1Click);
}

bool TForm1::TestPrinter() {
  musik::PrinterTextDevice& device = CurrentPrinter->TextDevice();
  if (!device.Open()) {
    ShowNotice(kPrinterError);
    return false;
  }
  // The test job ends at once and puts nothing on paper.
  device.Abort();
  return true;
}

void TForm1::Karteikarte1Click() {
  const bool with_tracks = AskQuestion(QStringLiteral("Titelverzeichnis mit ausdrucken?"));
  if (!TestPrinter()) return;
  SetBusy(true);
  // The card as stored; it also replaces the held records, the display stays as it is.
  const musik::CardAt at = musik::ReadStoredCardAt(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldEntry = at.entry;
  card_file_.HeldCard = at.card;
  card_file_.HeldTracks = at.tracks;
  const bool printed = musik::PrintCard(at.card, with_tracks ? &at.tracks : nullptr, CurrentPrinter->TextDevice());
  SetBusy(false);
  FinishJob(*this, printed);
}

void TForm1::AlleKartendrucken1Click() { PrintCardRun(*this, kWithTracksQuestion, musik::CardFilter::kAll); }

void TForm1::alleMarkiertendrucken1Click() {
  PrintCardRun(*this, QStringLiteral("Wollen Sie das Titelverzeichnis mit ausdrucken?"), musik::CardFilter::kMarked);
}

void TForm1::ListeallerKarten2Click() { PrintList(*this, "Liste aller Karten", musik::CardFilter::kAll); }

void TForm1::Listedermarkierten1Click() {
  PrintList(*this, "Liste aller markierten Karten", musik::CardFilter::kMarked);
}

void TForm1::Alleeines1Click() {
  if (!TestPrinter()) return;
  const std::optional<std::string> term = search().AskSearchTerm(QStringLiteral("Alle eines Suchbegriffs drucken..."));
  if (!term) return;
  const bool with_tracks = AskQuestion(kWithTracksQuestion);
  SetBusy(true);
  const bool printed = musik::PrintCardsWithTerm(card_file_.Database, *term, with_tracks, CurrentPrinter->TextDevice());
  SetBusy(false);
  FinishJob(*this, printed);
  ShowCurrentCard();
}

void TForm1::Cassetteneinlage1Click() {
  if (!TestPrinter()) return;
  SetBusy(true);
  // The card's position goes to the inlay printing directly; it reads the card itself.
  const bool printed = musik::PrintCassetteInlay(card_file_.Database, card_file_.CurrentPosition, CurrentPrinter->Canvas());
  SetBusy(false);
  FinishJob(*this, printed);
}

void TForm1::Druckereinstellen1Click() { CurrentPrinter->Setup(this, platform()); }
