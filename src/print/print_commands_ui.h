// PrintCommands: the commands of the menu "&Ausdrucken" and "&Drucker einstellen...": card
// blocks, list printouts, the search-term printout, the cassette inlay and the CD inserts, all
// on the current printer of the run.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "search/ask_terms_ui.h"

class CardWindow;
class Platform;
class Printer;
namespace musik {
class CardFile;
class PrinterCanvas;
struct CardDatabase;
enum class CardFilter;
}

// Tells how a print job ended, as every printout does: "Druckerfehler!" when it failed (or
// `printed` is false), "Es gibt nichts zu drucken." when it printed nothing, and the file a job
// was saved to (the PDF fallback) in the status line and a notice.
void ReportPrintJob(CardWindow& window, Printer& printer, bool printed);

class PrintCommands {
 public:
  // The current printer starts as the system's default printer (QtPrinter), looked up at the
  // first print command.
  PrintCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, AskTerm ask_term);

  // Opens and at once aborts a job on the current printer; false (after the printer notice)
  // when it cannot be opened.
  bool TestPrinter();
  void Karteikarte1Click();
  void AlleKartendrucken1Click();
  void alleMarkiertendrucken1Click();
  void ListeallerKarten2Click();
  void Listedermarkierten1Click();
  void Alleeines1Click();
  void Cassetteneinlage1Click();
  // The CD insert of the current card, and the inserts of the marked cards.
  void CDEinleger1Click();
  void CDEinlegerdermarkiertenKarten1Click();
  void Druckereinstellen1Click();

  // The printer every print command writes to, kept for the rest of the run; empty until the
  // first print command, which then takes the default printer.
  std::shared_ptr<Printer> CurrentPrinter;

 private:
  Printer& ThePrinter();

  // All or the marked cards as card blocks; the shown card is read again afterwards.
  void PrintCardRun(const QString& question, musik::CardFilter filter);
  // A list of all or the marked cards in the list layout of the moment.
  void PrintList(const char* heading, musik::CardFilter filter);
  // A drawing of the current card (the cassette inlay, the CD insert) after the printer test.
  void PrintCurrentOnCanvas(bool (*print)(const musik::CardDatabase&, int32_t, musik::PrinterCanvas&));
  // After a printout: the file it was saved to in the status line, or the printer notice.
  void FinishJob(bool printed);

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  AskTerm ask_term_;
};
