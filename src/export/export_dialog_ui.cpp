/*
 * Builds the export dialog and turns its input into a request: a target path plus an ExportFormat.
 * The dialog writes no file itself. It emits exportRequested or exportRefused and leaves the work
 * and the notices to whoever is connected. The widgets keep their state between showings, so a
 * dialog that is shown again still has the last separator and quoting.
 */
#include "export/export_dialog_ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "window/dialog_look_ui.h"
#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "export/export_file.h"

namespace {


// Returns the widget it was given, with its own type, so that creating, naming and storing it fit
// in one expression. Without a hint both tips stay unset.
template <class Widget>
Widget* Named(Widget* w, const char* name, const char* hint = nullptr) {
  w->setObjectName(Utf8(name));
  if (hint != nullptr) {
    w->setToolTip(Utf8(hint));
    w->setStatusTip(Utf8(hint));
  }
  return w;
}

}  // namespace

TBtnBottomDlg6::TBtnBottomDlg6(QWidget* parent, Platform& platform, const musik::CardDatabase& database)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      platform_(platform),
      database_(database) {
  setObjectName(QStringLiteral("BtnBottomDlg6"));
  setWindowTitle(Utf8("Exportieren..."));
  // There is no layout, so the places depend on each other: the groups end at 84, 186 and 238, and
  // the buttons take 246 to 273 of the 280 pixels. A taller group means moving everything below
  // it.
  setFixedSize(420, 280);
  setFont(DesignFont(11, true));

  GroupBox1 = Named(new QGroupBox(Utf8(" Dateiname... "), this), "GroupBox1");
  GroupBox1->setGeometry(8, 8, 404, 76);
  Label1 = Named(new QLabel(Utf8("Dateiname (ohne *.ASC)"), GroupBox1), "Label1");
  Label1->move(12, 22);
  Edit1 = Named(new QLineEdit(GroupBox1), "Edit1");
  Edit1->setGeometry(12, 42, 340, 22);
  Edit1->setAccessibleName(Utf8("Dateiname"));
  Label1->setBuddy(Edit1);
  Button1 = Named(new QPushButton(Utf8("..."), GroupBox1), "Button1", "Ruft die Dateiauswahl auf.");
  Button1->setGeometry(360, 41, 32, 24);
  // Keeps Enter on the OK button even while "..." has the focus.
  Button1->setAutoDefault(false);

  GroupBox2 = Named(new QGroupBox(Utf8(" Exportformat... "), this), "GroupBox2");
  GroupBox2->setGeometry(8, 90, 404, 96);
  RadioButton1 = Named(new QRadioButton(Utf8("TAB-Stop als Feldtrennzeichen"), GroupBox2), "RadioButton1");
  RadioButton1->setGeometry(12, 20, 380, 20);
  RadioButton2 = Named(new QRadioButton(Utf8("Komma als Feldtrennzeichen"), GroupBox2), "RadioButton2");
  RadioButton2->setGeometry(12, 44, 380, 20);
  RadioButton3 = Named(new QRadioButton(Utf8("Semikolon als Feldtrennzeichen"), GroupBox2), "RadioButton3");
  RadioButton3->setGeometry(12, 68, 380, 20);
  // The three share GroupBox2 as parent, which makes them exclusive: checking one clears the
  // others.
  RadioButton1->setChecked(true);

  GroupBox3 = Named(new QGroupBox(Utf8(" Mit Anführungszeichen? "), this), "GroupBox3");
  GroupBox3->setGeometry(8, 192, 404, 46);
  CheckBox1 = Named(new QCheckBox(Utf8("Mit Anführungszeichen"), GroupBox3), "CheckBox1");
  CheckBox1->setGeometry(12, 20, 380, 20);

  auto button = [this](const char* name, const char* text, const char* hint, int x) {
    auto* b = Named(new QPushButton(Utf8(text), this), name, hint);
    b->setGeometry(x, 246, 77, 27);
    // The mnemonic mark is dropped, so "&Hilfe" is announced as "Hilfe".
    b->setAccessibleName(QString(Utf8(text)).remove(QChar('&')));
    return b;
  };
  OKBtn = button("OKBtn", "OK", "Startet den Export.", 166);
  CancelBtn = button("CancelBtn", "Abbruch", "Bricht die Funktion ab.", 250);
  HelpBtn = button("HelpBtn", "&Hilfe", "Ruft das Hilfesystem auf.", 334);
  OKBtn->setDefault(true);

  connect(Button1, &QPushButton::clicked, this, &TBtnBottomDlg6::Button1Click);
  // Directly connected slots run inside OKBtnClick, so the export is over before accept() closes
  // the dialog. A refusal closes it as well.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TBtnBottomDlg6::helpRequested);
  HelpOnF1(this, HelpBtn);
}

void TBtnBottomDlg6::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  Edit1->setFocus();
}

void TBtnBottomDlg6::Button1Click() {
  const std::optional<QString> chosen = platform_.GetSaveFileName(this, Utf8("ASCII-Datei (*.ASC)"));
  // An empty name counts like a cancelled choice and cannot wipe out a name already typed.
  if (chosen && !chosen->isEmpty()) Edit1->setText(*chosen);
}

musik::ExportFormat TBtnBottomDlg6::ChosenFormat() const {
  // TAB is what remains when neither of the other two is checked. With RadioButton3 and CheckBox1
  // checked the result is {';', true}.
  const char separator = RadioButton2->isChecked() ? ',' : RadioButton3->isChecked() ? ';' : '\t';
  return {separator, CheckBox1->isChecked()};
}

void TBtnBottomDlg6::OKBtnClick() {
  if (Edit1->text().isEmpty()) {
    emit exportRefused(Utf8("Sie müssen eine Datei auswählen."));
    return;
  }
  const std::string target = PathFromQString(Edit1->text());
  // Compares device and inode, so a link or another spelling of the path is caught too. A target
  // that does not exist yet passes.
  if (musik::IsDatabaseFile(database_, target)) {
    emit exportRefused(Utf8("Die Exportdatei darf keine Datei der geöffneten Datenbank sein."));
    return;
  }
  if (musik::IsCollectionFile(target)) {
    emit exportRefused(Utf8("Die Exportdatei darf keine Datei einer Musikdatenbank sein."));
    return;
  }
  emit exportRequested(target, ChosenFormat());
}
