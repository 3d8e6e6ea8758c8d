#include "print/print_commands_ui.h"

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "cardfile/card_file.h"
#include "print/card_printouts.h"
#include "print/cassette_inlay.h"
#include "print/cd_insert.h"
#include "print/printer_ui.h"

namespace {

// Two lines: "Druckerfehler!" and the request below it (the message box breaks at "\n").
const QString kPrinterError = QStringLiteral(
    "Druckerfehler!\nBitte kontrollieren Sie Ihren Drucker und starten Sie die Funktion dann erneut.");
const QString kWithTracksQuestion = QStringLiteral("Wollen Sie das Titlelverzeichnis mit ausdrucken lassen?");
// The caption of the progress dialog of a print run.
const QString kPrintProgress = QStringLiteral("Ausdrucken");

}  // namespace

PrintCommands::PrintCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, AskTerm ask_term)
    : card_file_(card_file), platform_(platform), window_(window), ask_term_(std::move(ask_term)) {}

Printer& PrintCommands::ThePrinter() {
  if (!CurrentPrinter) CurrentPrinter = std::make_shared<QtPrinter>();
  return *CurrentPrinter;
}

// After a printout: a job written to a file names the file in a notice and the status line; a
// job without a line says that there was nothing; a printer that failed after its test, or a
// job that could not be handed on, gets the printer notice.
void ReportPrintJob(CardWindow& window, Printer& printer, bool printed) {
  const Printer::JobOutcome outcome = printer.TakeOutcome();
  if (!printed || outcome.failed) {
    window.ShowNotice(kPrinterError);
  } else if (outcome.empty) {
    window.ShowNotice(QStringLiteral("Es gibt nichts zu drucken."));
  } else if (!outcome.saved_file.isEmpty()) {
    const QString saved = QStringLiteral("Ausdruck gespeichert: ") + outcome.saved_file;
    window.ShowStatusText(saved);
    window.ShowNotice(saved);
  }
}

void PrintCommands::FinishJob(bool printed) { ReportPrintJob(window_, ThePrinter(), printed); }

void PrintCommands::PrintCardRun(const QString& question, musik::CardFilter filter) {
  const bool with_tracks = window_.AskQuestion(question);
  if (!TestPrinter()) return;
  window_.SetBusy(true);
  // "Abbrechen" aborts the job: nothing of it is printed or saved.
  auto progress = platform_.StartProgress(window_.window_widget(), kPrintProgress, true);
  const bool printed =
      musik::PrintCards(card_file_.Database, filter, with_tracks, ThePrinter().TextDevice(), progress.get());
  progress.reset();  // gone before the notice
  window_.SetBusy(false);
  FinishJob(printed);
  window_.ShowCurrentCard();
}

void PrintCommands::PrintList(const char* heading, musik::CardFilter filter) {
  if (!TestPrinter()) return;
  window_.SetBusy(true);
  auto progress = platform_.StartProgress(window_.window_widget(), kPrintProgress, true);
  const bool printed = musik::PrintCardList(card_file_.Database, filter, heading, window_.ListLayout(),
                                            ThePrinter().TextDevice(), progress.get());
  progress.reset();  // gone before the notice
  window_.SetBusy(false);
  FinishJob(printed);
}

bool PrintCommands::TestPrinter() {
  musik::PrinterTextDevice& device = ThePrinter().TextDevice();
  if (!device.Open()) {
    window_.ShowNotice(kPrinterError);
    return false;
  }
  // The test job ends at once and puts nothing on paper.
  device.Abort();
  return true;
}

void PrintCommands::Karteikarte1Click() {
  const bool with_tracks = window_.AskQuestion(QStringLiteral("Titelverzeichnis mit ausdrucken?"));
  if (!TestPrinter()) return;
  window_.SetBusy(true);
  // The card as stored; it also replaces the held records, the display stays as it is.
  const musik::CardAt at = musik::ReadStoredCardAt(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldEntry = at.entry;
  card_file_.HeldCard = at.card;
  card_file_.HeldTracks = at.tracks;
  const bool printed = musik::PrintCard(at.card, with_tracks ? &at.tracks : nullptr, ThePrinter().TextDevice());
  window_.SetBusy(false);
  FinishJob(printed);
}

void PrintCommands::AlleKartendrucken1Click() { PrintCardRun(kWithTracksQuestion, musik::CardFilter::kAll); }

void PrintCommands::alleMarkiertendrucken1Click() {
  PrintCardRun(QStringLiteral("Wollen Sie das Titelverzeichnis mit ausdrucken?"), musik::CardFilter::kMarked);
}

void PrintCommands::ListeallerKarten2Click() { PrintList("Liste aller Karten", musik::CardFilter::kAll); }

void PrintCommands::Listedermarkierten1Click() {
  PrintList("Liste aller markierten Karten", musik::CardFilter::kMarked);
}

void PrintCommands::Alleeines1Click() {
  if (!TestPrinter()) return;
  const std::optional<std::string> term = ask_term_(QStringLiteral("Alle eines Suchbegriffs drucken..."));
  if (!term) return;
  const bool with_tracks = window_.AskQuestion(kWithTracksQuestion);
  window_.SetBusy(true);
  auto progress = platform_.StartProgress(window_.window_widget(), kPrintProgress, true);
  const bool printed =
      musik::PrintCardsWithTerm(card_file_.Database, *term, with_tracks, ThePrinter().TextDevice(), progress.get());
  progress.reset();  // gone before the notice
  window_.SetBusy(false);
  FinishJob(printed);
  window_.ShowCurrentCard();
}

void PrintCommands::PrintCurrentOnCanvas(bool (*print)(const musik::CardDatabase&, int32_t, musik::PrinterCanvas&)) {
  if (!TestPrinter()) return;
  window_.SetBusy(true);
  // The card's position goes to the printout directly; it reads the card itself.
  const bool printed = print(card_file_.Database, card_file_.CurrentPosition, ThePrinter().Canvas());
  window_.SetBusy(false);
  FinishJob(printed);
}

void PrintCommands::Cassetteneinlage1Click() { PrintCurrentOnCanvas(musik::PrintCassetteInlay); }

void PrintCommands::CDEinleger1Click() { PrintCurrentOnCanvas(musik::PrintCdInsert); }

void PrintCommands::CDEinlegerdermarkiertenKarten1Click() {
  if (!TestPrinter()) return;
  window_.SetBusy(true);
  // "Abbrechen" aborts the job: nothing of it is printed or saved.
  auto progress = platform_.StartProgress(window_.window_widget(), kPrintProgress, true);
  const bool printed = musik::PrintMarkedCdInserts(card_file_.Database, ThePrinter().Canvas(), progress.get());
  progress.reset();  // gone before the notice
  window_.SetBusy(false);
  FinishJob(printed);
}

void PrintCommands::Druckereinstellen1Click() { ThePrinter().Setup(window_.window_widget(), platform_); }
