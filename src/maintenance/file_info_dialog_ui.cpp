/*
 * Builds a fixed-size modal window with three captioned display fields and an OK button. The
 * constructor creates the child widgets once and leaves the first two fields empty; the caller
 * fills them before each run. Each showing centres the window again and puts the focus back on OK,
 * since one instance is reused.
 */
#include "maintenance/file_info_dialog_ui.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "window/dialog_look_ui.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 212;

}  // namespace

TBtnBottomDlg3::TBtnBottomDlg3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("BtnBottomDlg3"));
  setWindowTitle(QStringLiteral("Datei-Info..."));
  setModal(true);
  setFixedSize(kWidth, kHeight);
  QFont f = font();
  f.setBold(true);
  setFont(f);

  // Created before the rows, so it lies beneath them in the stacking order; created later it would
  // cover them.
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::Panel);
  Bevel1->setFrameShadow(QFrame::Sunken);
  // Reaches down to y = 158; the last row's field ends at 108 + 19 + 22 = 149, and OK starts at
  // 170.
  Bevel1->setGeometry(8, 8, kWidth - 16, 150);

  // Label n above Edit n.
  auto row = [this](QLabel*& label, QLineEdit*& edit, int n, const char* caption, int y) {
    label = new QLabel(QString::fromUtf8(caption), this);
    label->setObjectName(QStringLiteral("Label%1").arg(n));
    label->setGeometry(20, y, kWidth - 40, 18);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(n));
    edit->setGeometry(20, y + 19, kWidth - 40, 22);
    edit->setAccessibleName(label->text());
    // The fields only display; their text stays dark enough to read.
    QPalette p = edit->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(48, 48, 48));
    edit->setPalette(p);
    edit->setEnabled(false);
  };
  row(Label1, Edit1, 1, "Dateiname:", 16);
  row(Label2, Edit2, 2, "Anzahl Datensätze / davon markiert:", 62);
  row(Label3, Edit3, 3, "Maximal:", 108);
  // A fixed text, not read from the database.
  Edit3->setText(QStringLiteral("200.000"));

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  OKBtn->setGeometry((kWidth - 96) / 2, 170, 96, 28);
  OKBtn->setDefault(true);
  // Accepting only hides the dialog, so its owner can show it again.
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TBtnBottomDlg3::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  OKBtn->setFocus();
}
