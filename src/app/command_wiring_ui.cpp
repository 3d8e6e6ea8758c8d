// The wiring of the subsystems' commands: each commands class is created once with the card
// file, the platform and the window, and its handlers are connected to their menu items and
// buttons by name.
#include "app/main_window_ui.h"
#include "export/export_commands_ui.h"
#include "lists/list_commands_ui.h"
#include "print/print_commands_ui.h"

void TForm1::WireLists() {
  lists_ = std::make_unique<ListCommands>(card_file_, platform_, *this,
                                          [this](const QString& caption) { return AskSearchTerm(caption); });
  ListCommands& lists = *lists_;
  OnTriggered("ListeallerKarten1", [&lists] { lists.ListeallerKarten1Click(); });
  OnTriggered("ListeeinesHerausgebers1", [&lists] { lists.ListeeinesHerausgebers1Click(); });
  OnTriggered("ListeeinerKlassifizierung1", [&lists] { lists.ListeeinerKlassifizierung1Click(); });
  OnTriggered("ListeeinerBewertung1", [&lists] { lists.ListeeinerBewertung1Click(); });
  OnTriggered("ListeeinerArt1", [&lists] { lists.ListeeinerArt1Click(); });
}

void TForm1::WirePrinting() {
  printing_ = std::make_unique<PrintCommands>(card_file_, platform_, *this,
                                              [this](const QString& caption) { return AskSearchTerm(caption); });
  PrintCommands& printing = *printing_;
  OnTriggered("Karteikarte1", [&printing] { printing.Karteikarte1Click(); });
  OnTriggered("AlleKartendrucken1", [&printing] { printing.AlleKartendrucken1Click(); });
  OnTriggered("alleMarkiertendrucken1", [&printing] { printing.alleMarkiertendrucken1Click(); });
  OnTriggered("ListeallerKarten2", [&printing] { printing.ListeallerKarten2Click(); });
  OnTriggered("Listedermarkierten1", [&printing] { printing.Listedermarkierten1Click(); });
  OnTriggered("Alleeines1", [&printing] { printing.Alleeines1Click(); });
  OnTriggered("Cassetteneinlage1", [&printing] { printing.Cassetteneinlage1Click(); });
  OnTriggered("Druckereinstellen1", [&printing] { printing.Druckereinstellen1Click(); });
}

void TForm1::WireExport() {
  exporting_ = std::make_unique<ExportCommands>(card_file_, platform_, *this);
  ExportCommands& exporting = *exporting_;
  OnTriggered("Exportieren1", [&exporting] { exporting.Exportieren1Click(); });
}
