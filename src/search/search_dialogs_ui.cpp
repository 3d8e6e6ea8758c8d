/*
 * Builds the two search dialogs from fixed pixel positions. The base class sets up the window, the
 * focus rule and the row of buttons, while each derived constructor creates its own panel, labels
 * and fields and then calls AddButtons. OK and Abbruch end the dialog with a result, whereas Hilfe
 * only emits helpRequested and leaves it open. The code that runs a dialog reads the terms from
 * the public field pointers afterwards.
 */
#include "search/search_dialogs_ui.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window/combo_box_ui.h"
#include "window/dialog_look_ui.h"
#include "window/text_ui.h"

namespace {


QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* hint, int x, int y) {
  auto* b = new QPushButton(Utf8(text), parent);
  b->setObjectName(Utf8(name));
  b->setGeometry(x, y, 77, 27);
  if (hint != nullptr) b->setToolTip(Utf8(hint));
  // The '&' marks the shortcut letter and is removed for the accessible name: "&Hilfe" becomes
  // "Hilfe".
  b->setAccessibleName(QString(Utf8(text)).remove(QChar('&')));
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* accessible, const char* hint, int x, int y) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(Utf8(name));
  e->setGeometry(x, y, 401, 20);
  if (hint != nullptr) e->setToolTip(Utf8(hint));
  e->setAccessibleName(Utf8(accessible));
  return e;
}

// Sibling widgets created later lie on top, so the panel has to be created before the labels and
// fields that stand inside it.
QFrame* Panel(QWidget* parent, int w, int h) {
  auto* f = new QFrame(parent);
  f->setObjectName(QStringLiteral("Bevel1"));
  f->setFrameShape(QFrame::Panel);
  f->setFrameShadow(QFrame::Sunken);
  f->setGeometry(8, 8, w, h);
  return f;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* l = new QLabel(Utf8(text), parent);
  l->setObjectName(Utf8(name));
  // Only the position is set; Qt sizes the label to its text when it is first shown.
  l->move(x, y);
  return l;
}

}  // namespace

SearchDialogBase::SearchDialogBase(QWidget* parent, const char* object_name, int width, int height,
                                   const char* caption)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(Utf8(object_name));
  setWindowTitle(Utf8(caption));
  setFixedSize(width, height);
  // Child widgets inherit the font and the black text colour from the dialog, so the labels need
  // no settings of their own.
  setFont(DesignFont(11, true));
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
}

// Edit1 is still null after the base constructor and is used here without a test, so a derived
// constructor has to create it before the dialog is shown.
void SearchDialogBase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  Edit1->setFocus();
}

bool SearchDialogBase::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  // Coming back from another window moves the cursor to the first term even if the second was
  // being typed. The base class handles the event first and its result is returned unchanged.
  if (e->type() == QEvent::WindowActivate) Edit1->setFocus();
  return handled;
}

// The step of 84 is the button width of 77 plus a gap of 7. From x = 184 the buttons start at 184,
// 268 and 352, and the last ends at 429, inside the 439 pixels of the two-term dialog.
void SearchDialogBase::AddButtons(int x, int y) {
  OKBtn = Button(this, "OKBtn", "OK", nullptr, x, y);
  CancelBtn = Button(this, "CancelBtn", "Abbruch", nullptr, x + 84, y);
  HelpBtn = Button(this, "HelpBtn", "&Hilfe", nullptr, x + 168, y);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &SearchDialogBase::helpRequested);
  HelpOnF1(this, HelpBtn);
}

TBtnBottomDlg1::TBtnBottomDlg1(QWidget* parent) : SearchDialogBase(parent, "BtnBottomDlg1", 439, 202, "Suchen...") {
  Bevel1 = Panel(this, 417, 145);
  Label1 = Label(this, "Label1", "Geben Sie einfach den Suchbegriff ein. Eine Verknüpfung zum einem", 16, 16);
  Label2 = Label(this, "Label2", "zweiten Suchbegriff ist durch UND/ODER möglich.", 16, 32);
  Edit1 = Edit(this, "Edit1", "Erster Suchbegriff", "Geben Sie hier das erste Suchwort ein.", 16, 56);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  MakeSuggestionComboBox(ComboBox1);
  ComboBox1->setGeometry(16, 88, 81, 21);
  ComboBox1->setToolTip(Utf8("Wählen Sie hier mit welcher Verknüpfung Sie suchen möchten."));
  ComboBox1->setAccessibleName(Utf8("Verknüpfung"));
  // Filled once when the dialog is created; the link word then carries over between uses.
  ComboBox1->addItem(QStringLiteral("UND"));
  ComboBox1->addItem(QStringLiteral("ODER"));
  ComboBox1->setEditText(QStringLiteral("UND"));
  Edit2 = Edit(this, "Edit2", "Zweiter Suchbegriff", "Geben Sie hier das zweite Suchwort für eine Verknüpfung ein.", 16,
               120);
  AddButtons(184, 164);
  // The tooltips can be set only now, because AddButtons creates the buttons and gives them none.
  OKBtn->setToolTip(Utf8("Startet die Suchfunktion."));
  CancelBtn->setToolTip(Utf8("Bricht die Funktion ohne Auswirkung ab."));
  HelpBtn->setToolTip(Utf8("Zeigt Hilfe zum Suchdialog."));
  setTabOrder(Edit1, ComboBox1);
  setTabOrder(ComboBox1, Edit2);
  setTabOrder(Edit2, OKBtn);
}

// The caption is just a starting value: AskSearchTerm puts its own in place before it runs the
// dialog.
TBtnBottomDlg4::TBtnBottomDlg4(QWidget* parent)
    : SearchDialogBase(parent, "BtnBottomDlg4", 436, 133, "im Titelverzeichnis suchen...") {
  Bevel1 = Panel(this, 417, 73);
  Label1 = Label(this, "Label1", "Geben Sie einfach den Suchbegriff ein. ", 16, 16);
  Edit1 = Edit(this, "Edit1", "Suchbegriff", nullptr, 16, 40);
  AddButtons(176, 92);
}
