// The wiring of the subsystems' commands: each commands class is created once with the card
// file, the platform and the window, and its handlers are connected to their menu items and
// buttons by name.
#include "app/main_window_ui.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "lists/list_commands_ui.h"
#include "extras/accessories_commands_ui.h"
#include "extras/clipboard_commands_ui.h"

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

void TForm1::WireClipboard() {
  clipboard_ = std::make_unique<ClipboardCommands>(*this,
                                                   ClipboardCommands::Fields{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Memo1});
  ClipboardCommands& clipboard = *clipboard_;
  OnClicked(BitBtn6, [&clipboard] { clipboard.BitBtn6Click(); });
  OnClicked(BitBtn7, [&clipboard] { clipboard.BitBtn7Click(); });
  OnClicked(BitBtn8, [&clipboard] { clipboard.BitBtn8Click(); });
}

void TForm1::WireAccessories() {
  accessories_ = std::make_unique<AccessoriesCommands>(platform_, *this);
  AccessoriesCommands& accessories = *accessories_;
  OnTriggered("Player1", [&accessories] { accessories.Player1Click(); });
  OnTriggered("Kalender1", [&accessories] { accessories.Kalender1Click(); });
  OnTriggered("ber1", [&accessories] { accessories.ber1Click(); });
}
