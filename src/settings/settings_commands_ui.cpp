#include "settings/settings_commands_ui.h"

#include <QAction>
#include <QActionGroup>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "app/card_window_ui.h"
#include "cardfile/card_file.h"
#include "settings/profile.h"
#include "store/record_file.h"

namespace {

// The three items of "&Listenanzeige...", for the layouts 1, 2 and 3.
const char* const kLayoutItems[] = {"MatchCodeTitelUntertitel1", "TitelUntertitelAutor1", "TitelAutorSachgebiet1"};

}  // namespace

SettingsCommands::SettingsCommands(musik::CardFile& card_file, CardWindow& window)
    : card_file_(card_file), window_(window) {
  window_.ApplyColourScheme(false);
  // The layout items form an exclusive group: checking one unchecks the other two.
  auto* layouts = new QActionGroup(window_.window_widget());
  layouts->setExclusive(true);
  for (const char* name : kLayoutItems) layouts->addAction(window_.Action(QString::fromUtf8(name)));
}

bool SettingsCommands::Checked(const char* item) const { return window_.Action(QString::fromUtf8(item))->isChecked(); }

// ---- Start-up restore and quit ----

void SettingsCommands::OpenStartDatabase() {
  window_.OpenShownDatabase(StartDatabase_);
  card_file_.CurrentPosition = 0;
  window_.ShowCurrentCard();
}

void SettingsCommands::FormActivate() {
  // A missing choice-list file offers the program's own choices instead of none.
  auto load = [this](const char* file, musik::CardField field, const std::vector<std::string>& defaults) {
    window_.SetBusy(true);
    window_.AddChoices(field, musik::FileExists(file) ? musik::LoadChoiceList(file) : defaults);
    window_.SetBusy(false);
  };
  load("spezi.txt", musik::CardField::Bewertung, musik::DefaultRatings());
  load("klassi.txt", musik::CardField::Klassifizierung, musik::DefaultClassifications());
  // The database named on the command line, at its first card, instead of the profile's.
  if (!musik::FileExists(musik::kProfileFileName)) {
    if (!StartDatabase_.empty()) OpenStartDatabase();
    return;
  }

  window_.SetBusy(true);
  const musik::Profile profile = musik::ReadProfile(musik::kProfileFileName);
  card_file_.CurrentPosition = profile.position;
  SetListLayout(profile.list_layout);
  window_.Action(QStringLiteral("Statuszeile1"))->setChecked(profile.status_line);
  if (!profile.status_line) window_.ShowStatusLine(false);
  window_.Action(QStringLiteral("Farbe1"))->setChecked(profile.colours);
  if (profile.colours) window_.ApplyColourScheme(true);
  window_.Action(QStringLiteral("Interpretbernehmen1"))->setChecked(profile.carry_over);
  if (!StartDatabase_.empty()) {
    OpenStartDatabase();
    return;
  }
  window_.OpenShownDatabase(profile.mus_path);
  // Sets the normal cursor again, also when it fails (through the command guard).
  window_.ShowCurrentCard();
}

void SettingsCommands::Beenden1Click() {
  if (!window_.AskQuestion(QStringLiteral("Wollen Sie Klangora Musik beenden?"))) return;
  WriteProfile();
  // Closing the main window ends the program. Closing it by the frame does not come here:
  // it asks nothing and writes no profile.
  window_.window_widget()->close();
}

void SettingsCommands::WriteProfile() {
  window_.ShowStatusText(QStringLiteral("Profildatei wird angelegt..."));
  window_.SetBusy(true);
  musik::WriteProfile(musik::kProfileFileName, {.mus_path = card_file_.Database.mus,
                                                .position = card_file_.CurrentPosition,
                                                .list_layout = ListLayout(),
                                                .status_line = Checked("Statuszeile1"),
                                                .colours = Checked("Farbe1"),
                                                .carry_over = Checked("Interpretbernehmen1")});
  window_.SetBusy(false);
}

// ---- The switches of "&Einstellungen" ----

void SettingsCommands::Statuszeile1Click() {
  QAction* item = window_.Action(QStringLiteral("Statuszeile1"));
  item->setChecked(!item->isChecked());
  window_.ShowStatusLine(item->isChecked());
}

void SettingsCommands::Farbe1Click() {
  QAction* item = window_.Action(QStringLiteral("Farbe1"));
  item->setChecked(!item->isChecked());
  window_.ApplyColourScheme(item->isChecked());
}

void SettingsCommands::Interpretbernehmen1Click() {
  QAction* item = window_.Action(QStringLiteral("Interpretbernehmen1"));
  item->setChecked(!item->isChecked());
}

// ---- List layout ----

int SettingsCommands::ListLayout() const {
  if (Checked(kLayoutItems[0])) return 1;
  if (Checked(kLayoutItems[1])) return 2;
  return 3;
}

void SettingsCommands::SetListLayout(int layout) {
  const int index = layout == 1 || layout == 2 ? layout - 1 : 2;
  window_.Action(QString::fromUtf8(kLayoutItems[index]))->setChecked(true);
}

void SettingsCommands::MatchCodeTitelUntertitel1Click() { SetListLayout(1); }
void SettingsCommands::TitelUntertitelAutor1Click() { SetListLayout(2); }
void SettingsCommands::TitelAutorSachgebiet1Click() { SetListLayout(3); }
