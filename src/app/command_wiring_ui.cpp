// The wiring of the subsystems' commands: each commands class is created once with the card
// file, the platform and the window, and its handlers are connected to their menu items and
// buttons by name.
#include <QAction>

#include "app/main_window_ui.h"
#include "lists/list_commands_ui.h"
#include "settings/settings_commands_ui.h"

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

void TForm1::WireSettings() {
  settings_ = std::make_unique<SettingsCommands>(card_file_, *this);
  KeepBackgroundsOfColourScheme();
  SettingsCommands& settings = *settings_;
  OnTriggered("MatchCodeTitelUntertitel1", [&settings] { settings.MatchCodeTitelUntertitel1Click(); });
  OnTriggered("TitelUntertitelAutor1", [&settings] { settings.TitelUntertitelAutor1Click(); });
  OnTriggered("TitelAutorSachgebiet1", [&settings] { settings.TitelAutorSachgebiet1Click(); });
  OnTriggered("Beenden1", [&settings] { settings.Beenden1Click(); });
  // The three switches: the handler toggles the check mark itself, so the flip the menu makes
  // to a checkable item is undone first.
  auto toggle = [this](const char* name, std::function<void()> handler) {
    QAction* item = Action(QString::fromUtf8(name));
    OnTriggered(name, [item, handler] {
      item->setChecked(!item->isChecked());
      handler();
    });
  };
  toggle("Statuszeile1", [&settings] { settings.Statuszeile1Click(); });
  toggle("Farbe1", [&settings] { settings.Farbe1Click(); });
  toggle("Interpretbernehmen1", [&settings] { settings.Interpretbernehmen1Click(); });
}
