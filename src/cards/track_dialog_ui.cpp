#include "cards/track_dialog_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "window/dialog_look_ui.h"
#include "window/text_ui.h"
#include "window/toolbar_icons_ui.h"

namespace {
constexpr int kWidth = 340;
constexpr int kHeight = 150;
}  // namespace

TBtnBottomDlg2::TBtnBottomDlg2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("BtnBottomDlg2"));
  // The same caption serves for a new and for a changed track.
  setWindowTitle(QStringLiteral("Neuer Titel..."));
  setModal(true);
  setFixedSize(kWidth, kHeight);

  auto row = [this](QLabel*& label, QLineEdit*& edit, const char* name, const char* caption, int y, int max_length) {
    label = new QLabel(QString::fromUtf8(caption), this);
    label->setObjectName(QStringLiteral("Label") + QChar(name[4]));
    label->setGeometry(16, y + 3, 70, 18);
    edit = new QLineEdit(this);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(90, y, 234, 22);
    if (max_length > 0) edit->setMaxLength(max_length);
    label->setBuddy(edit);
  };
  row(Label1, Edit1, "Edit1", "Titel:", 14, 25);
  row(Label2, Edit2, "Edit2", "Interpret:", 44, 25);
  row(Label3, Edit3, "Edit3", "Zeit:", 74, 0);  // no limit of its own; a row stores 5 characters

  auto button = [this](QPushButton*& b, const char* name, const char* caption, QStyle::StandardPixmap icon, int x) {
    b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(style()->standardIcon(icon));
    b->setGeometry(x, 112, 96, 28);
  };
  button(OKBtn, "OKBtn", "OK", QStyle::SP_DialogOkButton, 16);
  button(CancelBtn, "CancelBtn", "Abbruch", QStyle::SP_DialogCancelButton, 122);
  button(HelpBtn, "HelpBtn", "&Hilfe", QStyle::SP_DialogHelpButton, 228);
  HelpBtn->setIcon(HelpButtonIcon());
  OKBtn->setDefault(true);
  // Escape rejects the dialog like the cancel button (QDialog's own key handling).
  connect(OKBtn, &QPushButton::clicked, this, &TBtnBottomDlg2::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TBtnBottomDlg2::HelpBtnClick);
  HelpOnF1(this, HelpBtn);

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, OKBtn);
  setTabOrder(OKBtn, CancelBtn);
  setTabOrder(CancelBtn, HelpBtn);
}

void TBtnBottomDlg2::SetTrack(const musik::Track& preset) {
  Edit1->setText(FromCp1252(preset.titel));
  Edit2->setText(FromCp1252(preset.interpret));
  Edit3->setText(FromCp1252(preset.zeit));
  Edit1->setFocus();
}

musik::Track TBtnBottomDlg2::TypedTrack() const {
  return musik::Track{ToCp1252(Edit1->text()), ToCp1252(Edit2->text()), ToCp1252(Edit3->text())};
}

// The values go back to the caller in memory; OK only closes the dialog as accepted. A track
// without a title is not taken: the dialog stays open with the focus in the title field.
void TBtnBottomDlg2::OKBtnClick() {
  if (Edit1->text().isEmpty()) {
    Edit1->setFocus();
    emit titleMissing();
    return;
  }
  accept();
}

void TBtnBottomDlg2::HelpBtnClick() { emit helpRequested(); }

void TBtnBottomDlg2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred on the screen, with the focus in the title field: typing goes there at once.
  CentreOnScreen(this);
  Edit1->setFocus();
  Edit1->end(false);
}
