/*
 * Builds two fixed-size dialogs from a column of labels: TForm4, the program information closed by
 * its OK button, and TForm3, a welcome window that closes itself once it is activated. Both
 * constructors use the same helpers, which create a widget, name it and append it to the layout,
 * so the order of the calls is the order on screen from top to bottom. The size is fixed last,
 * when the content is complete.
 */
#include "extras/about_box_ui.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "window/text_ui.h"

namespace {

// The parent owns the label and deletes it, so the returned pointer is only for later access, as
// when TForm3 recolours its labels.
QLabel* AddLabel(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& text, const QFont& font) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(Utf8(name));
  l->setFont(font);
  l->setAlignment(Qt::AlignHCenter);
  layout->addWidget(l);
  return l;
}

// The size is in pixels, not points, so it does not follow the screen's font scaling by
// resolution. If the family is not installed, Qt substitutes another one.
QFont Font(const char* family, int pixels, bool bold = false) {
  QFont f(Utf8(family));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// The fixed height decides how the shape looks: an HLine of 4 is a thin rule, a Box of 10 a flat
// sunken bar.
QFrame* AddFrame(QWidget* parent, QVBoxLayout* layout, const char* name, QFrame::Shape shape, int height) {
  auto* f = new QFrame(parent);
  f->setObjectName(Utf8(name));
  f->setFrameShape(shape);
  f->setFrameShadow(QFrame::Sunken);
  f->setFixedHeight(height);
  layout->addWidget(f);
  return f;
}

}  // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(Utf8("Info über Klangora Musik"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(6);

  // Not const like the other fonts, because the underline is added afterwards; Font() only sets
  // family, size and weight.
  QFont title = Font("Arial Black", 20, true);
  title.setUnderline(true);
  Label9 = AddLabel(this, layout, "Label9", Utf8("Klangora Musik für Windows"), title);
  const QFont arial = Font("Arial", 13);
  Label1 = AddLabel(this, layout, "Label1", Utf8("\"Die Musikverwaltung für Windows\""), arial);
  Bevel1 = AddFrame(this, layout, "Bevel1", QFrame::HLine, 4);
  Label2 = AddLabel(this, layout, "Label2", Utf8("Klangora Musik für Windows ab Version 3.1"), arial);
  // The maker's legal notice and contact lines are neutral texts.
  Label3 = AddLabel(this, layout, "Label3", Utf8("Copyright © Orvalis. Alle Rechte vorbehalten."), arial);
  Label4 = AddLabel(this, layout, "Label4", Utf8("Dieses Programm ist urheberrechtlich geschützt."), arial);
  Bevel2 = AddFrame(this, layout, "Bevel2", QFrame::Box, 10);
  Label5 = AddLabel(this, layout, "Label5", Utf8("Sie erreichen uns..."), arial);
  const QFont small = Font("Arial", 11);
  Label6 = AddLabel(this, layout, "Label6", Utf8("Orvalis"), small);
  Label7 = AddLabel(this, layout, "Label7", Utf8("Anschrift, Telefon und E-Mail finden Sie"), small);
  Label8 = AddLabel(this, layout, "Label8", Utf8("in den Unterlagen zu Ihrem Programm."), small);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setFixedWidth(90);
  // Enter presses this button, so the dialog can be closed without the mouse.
  Button1->setDefault(true);
  layout->addSpacing(6);
  layout->addWidget(Button1, 0, Qt::AlignHCenter);
  connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
  // Must follow the last widget: sizeHint() is computed from the layout, and anything added later
  // would be squeezed into the size fixed here.
  setFixedSize(sizeHint());
}

void TForm4::Button1Click() { accept(); }

// CustomizeWindowHint turns off the default title bar buttons and only the title is asked for
// again, so the window is requested without a close button.
TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(Utf8("Herzlich Willkommen!"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  Label1 = AddLabel(this, layout, "Label1", Utf8("Orvalis"), Font("Comic Sans MS", 48, true));
  // Works on a copy of the label's palette and changes the text colour alone; the other roles keep
  // their values.
  QPalette black = Label1->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  Label1->setPalette(black);
  // Uses the dialog's own font, unlike the two labels around it.
  Label2 = AddLabel(this, layout, "Label2", Utf8("präsentieren"), font());
  Label3 = AddLabel(this, layout, "Label3", Utf8("Klangora Musik für Windows"), Font("Impact", 27, true));
  QPalette maroon = Label3->palette();
  maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
  Label3->setPalette(maroon);
  setFixedSize(sizeHint());
}

bool TForm3::event(QEvent* e) {
  // No command shows the welcome window; should it be shown, it closes as soon as it is active.
  if (e->type() == QEvent::WindowActivate) QTimer::singleShot(0, this, &QDialog::close);
  // The zero timer closes the window only after this call has returned to the event loop, so the
  // activation is handled in full first. With `this` as its context the timer is dropped if the
  // window is destroyed earlier.
  return QDialog::event(e);
}
