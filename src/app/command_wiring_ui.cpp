// The wiring of the subsystems' commands: each commands class is created once with the card
// file, the platform and the window, and its handlers are connected to their menu items and
// buttons by name.
#include "app/main_window_ui.h"
#include "lists/list_commands_ui.h"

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
