// TForm1 start-up restore, quit and the setting commands.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/main_window_ui.h"
#include "app/text_ui.h"
#include "settings/profile.h"
#include "store/record_file.h"

namespace {

// The three items of "&Listenanzeige...", for the layouts 1, 2 and 3.
const char* const kLayoutItems[] = {"MatchCodeTitelUntertitel1", "TitelUntertitelAutor1", "TitelAutorSachgebiet1"};

const QColor kFieldColour(0, 255, 255);  // aqua
const QColor kFormColour(255, 128, 0);   // orange

// Fixes a widget's background colour at its present (platform) value, so that the window
// colour of the colour scheme does not reach it through the form.
void KeepBackground(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, p.color(QPalette::Window));
  w->setPalette(p);
}

// The palette of the nine card fields. Outside card entry the card is read in disabled
// fields, so their text stays dark enough to read, on either background.
QPalette FieldPalette(bool colour_scheme) {
  QPalette p;
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(48, 48, 48));
  if (colour_scheme) p.setColor(QPalette::Base, kFieldColour);
  return p;
}

}  // namespace

void TForm1::WireSettings() {
  ApplyColourScheme(false);
  auto* layouts = new QActionGroup(this);
  layouts->setExclusive(true);
  for (const char* name : kLayoutItems) layouts->addAction(Action(QString::fromUtf8(name)));
  OnTriggered("MatchCodeTitelUntertitel1", &TForm1::MatchCodeTitelUntertitel1Click);
  OnTriggered("TitelUntertitelAutor1", &TForm1::TitelUntertitelAutor1Click);
  OnTriggered("TitelAutorSachgebiet1", &TForm1::TitelAutorSachgebiet1Click);
  OnTriggered("Beenden1", &TForm1::Beenden1Click);

  // The three switches: the handler toggles the check mark itself, so the flip the menu makes
  // to a checkable item is undone first.
  auto toggle = [this](const char* name, void (TForm1::*handler)()) {
    QAction* item = Action(QString::fromUtf8(name));
    connect(item, &QAction::triggered, this, [this, item, handler] {
      item->setChecked(!item->isChecked());
      Run([this, handler] { (this->*handler)(); });
    });
  };
  toggle("Statuszeile1", &TForm1::Statuszeile1Click);
  toggle("Farbe1", &TForm1::Farbe1Click);
  toggle("Interpretbernehmen1", &TForm1::Interpretbernehmen1Click);

  // The status-line labels draw their own background so that they keep it on the orange form.
  Label9->setAutoFillBackground(true);
  Label10->setAutoFillBackground(true);
  for (QWidget* w : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label10),
                     static_cast<QWidget*>(TabbedNotebook1->tabBar()), static_cast<QWidget*>(StringGrid1),
                     static_cast<QWidget*>(menuBar())}) {
    KeepBackground(w);
  }
}

// ---- Start-up restore and quit ----

void TForm1::FormActivate() {
  // A missing choice-list file offers the program's own choices instead of none.
  auto load = [this](const char* file, QComboBox* combo, const std::vector<std::string>& defaults) {
    SetBusy(true);
    const std::vector<std::string> choices = musik::FileExists(file) ? musik::LoadChoiceList(file) : defaults;
    // Filling an empty editable list would put its first choice into the field: the field
    // keeps the text it had.
    const int index = combo->currentIndex();
    const QString text = combo->currentText();
    for (const std::string& choice : choices) combo->addItem(FromCp1252(choice));
    combo->setCurrentIndex(index);
    combo->setEditText(text);
    SetBusy(false);
  };
  load("spezi.txt", ComboBox2, musik::DefaultRatings());
  load("klassi.txt", ComboBox1, musik::DefaultClassifications());
  // The database named on the command line, at its first card, instead of the profile's.
  const auto open_start_database = [this] {
    if (!SetDatabasePaths(StartDatabase_)) return;
    EnableDatabaseCommands();
    card_file_.CurrentPosition = 0;
    ShowCurrentCard();
  };
  if (!musik::FileExists(musik::kProfileFileName)) {
    if (!StartDatabase_.empty()) open_start_database();
    return;
  }

  SetBusy(true);
  const musik::Profile profile = musik::ReadProfile(musik::kProfileFileName);
  card_file_.CurrentPosition = profile.position;
  SetListLayout(profile.list_layout);
  Action(QStringLiteral("Statuszeile1"))->setChecked(profile.status_line);
  if (!profile.status_line) Label9->hide();
  Action(QStringLiteral("Farbe1"))->setChecked(profile.colours);
  if (profile.colours) ApplyColourScheme(true);
  Action(QStringLiteral("Interpretbernehmen1"))->setChecked(profile.carry_over);
  if (!StartDatabase_.empty()) {
    open_start_database();
    return;
  }
  if (!SetDatabasePaths(profile.mus_path)) return;
  EnableDatabaseCommands();
  // Sets the normal cursor again, also when it fails (through the command guard).
  ShowCurrentCard();
}

void TForm1::Beenden1Click() {
  if (!AskQuestion(QStringLiteral("Wollen Sie Klangora Musik beenden?"))) return;
  Label9->setText(QStringLiteral("Profildatei wird angelegt..."));
  SetBusy(true);
  musik::WriteProfile(musik::kProfileFileName,
                      {.mus_path = card_file_.Database.mus,
                       .position = card_file_.CurrentPosition,
                       .list_layout = ListLayout(),
                       .status_line = Action(QStringLiteral("Statuszeile1"))->isChecked(),
                       .colours = Action(QStringLiteral("Farbe1"))->isChecked(),
                       .carry_over = Action(QStringLiteral("Interpretbernehmen1"))->isChecked()});
  SetBusy(false);
  // Closing the main window ends the program. Closing it by the frame does not come here:
  // it asks nothing and writes no profile.
  close();
}

// ---- The switches of "&Einstellungen" ----

void TForm1::Statuszeile1Click() {
  QAction* item = Action(QStringLiteral("Statuszeile1"));
  item->setChecked(!item->isChecked());
  Label9->setVisible(item->isChecked());
}

void TForm1::Farbe1Click() {
  QAction* item = Action(QStringLiteral("Farbe1"));
  if (item->isChecked()) {
    item->setChecked(false);
    ApplyColourScheme(false);
  } else {
    item->setChecked(true);
    ApplyColourScheme(true);
  }
}

void TForm1::Interpretbernehmen1Click() {
  QAction* item = Action(QStringLiteral("Interpretbernehmen1"));
  item->setChecked(!item->isChecked());
}

void TForm1::ApplyColourScheme(bool on) {
  // On: the nine card fields aqua in every state (they are disabled outside card entry), the
  // window orange. Off: the platform's palette again (window colour for the fields, button
  // face for the window). Only these roles are set, so the other controls keep theirs.
  for (QWidget* field : CardFieldControls()) field->setPalette(FieldPalette(on));
  if (on) {
    QPalette p = palette();
    p.setColor(QPalette::Window, kFormColour);
    setPalette(p);
  } else {
    setPalette(QPalette());
  }
}

// ---- List layout ----

int TForm1::ListLayout() const {
  if (Action(QString::fromUtf8(kLayoutItems[0]))->isChecked()) return 1;
  if (Action(QString::fromUtf8(kLayoutItems[1]))->isChecked()) return 2;
  return 3;
}

void TForm1::SetListLayout(int layout) {
  const int index = layout == 1 || layout == 2 ? layout - 1 : 2;
  // The items form an exclusive group: checking one unchecks the other two.
  Action(QString::fromUtf8(kLayoutItems[index]))->setChecked(true);
}

void TForm1::MatchCodeTitelUntertitel1Click() { SetListLayout(1); }
void TForm1::TitelUntertitelAutor1Click() { SetListLayout(2); }
void TForm1::TitelAutorSachgebiet1Click() { SetListLayout(3); }
