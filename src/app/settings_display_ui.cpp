// TForm1's display of the settings: the colour scheme, the status line, the choice lists and
// the database the start-up restore opens.
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/main_window_ui.h"
#include "window/text_ui.h"
#include "settings/settings_commands_ui.h"

namespace {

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

int TForm1::ListLayout() const { return settings_->ListLayout(); }

void TForm1::OpenShownDatabase(const std::string& mus_path) {
  SetDatabasePaths(mus_path);
  EnableDatabaseCommands();
}

void TForm1::AddChoices(musik::CardField field, const std::vector<std::string>& choices) {
  auto* combo = static_cast<QComboBox*>(CardFieldControls()[static_cast<std::size_t>(field)]);
  // Filling an empty editable list would put its first choice into the field: the field
  // keeps the text it had.
  const int index = combo->currentIndex();
  const QString text = combo->currentText();
  for (const std::string& choice : choices) combo->addItem(FromCp1252(choice));
  combo->setCurrentIndex(index);
  combo->setEditText(text);
}

void TForm1::ShowStatusLine(bool visible) { Label9->setVisible(visible); }

void TForm1::KeepBackgroundsOfColourScheme() {
  // The status-line labels draw their own background so that they keep it on the orange form.
  Label9->setAutoFillBackground(true);
  Label10->setAutoFillBackground(true);
  for (QWidget* w : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label10),
                     static_cast<QWidget*>(TabbedNotebook1->tabBar()), static_cast<QWidget*>(StringGrid1),
                     static_cast<QWidget*>(menuBar())}) {
    KeepBackground(w);
  }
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
