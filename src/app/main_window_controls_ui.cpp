// TForm1's controls: the tool bar, the notebook with the card page and the track-list page,
// and the status line.
#include "app/main_window_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "window/combo_box_ui.h"
#include "window/dialog_look_ui.h"
#include "window/text_ui.h"
#include "window/toolbar_icons_ui.h"
QPushButton* TForm1::AddToolButton(const char* name, int x, const char* hint) {
  // The parent is the central widget, so BuildControls has to call setCentralWidget before it adds
  // the first tool button.
  auto* button = new QPushButton(centralWidget());
  button->setObjectName(Utf8(name));
  button->setGeometry(x, 4, 30, 28);
  // The object name doubles as the key of the icon, so renaming a button also affects which
  // picture it gets.
  button->setIcon(ToolbarIcon(Utf8(name)));
  button->setIconSize(QSize(24, 24));
  button->setToolTip(Utf8(hint));
  button->setStatusTip(Utf8(hint));
  // The button shows an icon and no text, so the hint is what a screen reader can announce.
  button->setAccessibleName(Utf8(hint));
  // A mouse click does not take the focus, so the card field being edited keeps its cursor and
  // selection while a tool button is pressed. Tab can still reach the button.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

// Creates the controls and stores them in the form's pointers, which the Wire methods dereference,
// so it must run before WireCommands. Ownership lies with the Qt parents, not with these pointers.
// Positions are fixed pixels inside a client area of fixed size, so moving or widening one control
// means checking its neighbours by hand.
void TForm1::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  // This disabled, flat button is only the backdrop of the tool bar. It is created before the tool
  // buttons because later siblings lie on top; created after them, it would cover them.
  SpeedButton1 = new QPushButton(client);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setFlat(true);
  SpeedButton1->setEnabled(false);
  SpeedButton1->setGeometry(0, 0, kClientWidth - 3, 36);
  SpeedButton1->setAccessibleName(QStringLiteral("Symbolleiste"));

  // Four groups with a gap between them: databases, clipboard, new/delete, paging.
  BitBtn3 = AddToolButton("BitBtn3", 6, "Legt eine neue Datenbank an.");
  BitBtn4 = AddToolButton("BitBtn4", 38, "Öffnet eine Musikdatenbank.");
  // Buttons are 30 pixels wide and 32 apart within a group. BitBtn4 ends at 38 + 30 = 68 and this
  // one starts at 84, which gives the 16-pixel gap between groups.
  BitBtn6 = AddToolButton("BitBtn6", 84, "Schneidet markierten Text aus und kopiert diesen in die Zwischenablage.");
  BitBtn7 = AddToolButton("BitBtn7", 116, "Kopiert Text in die Zwischenablage.");
  BitBtn8 = AddToolButton("BitBtn8", 148, "Fügt Daten aus Zwischenablage ein.");
  BitBtn9 = AddToolButton("BitBtn9", 194, "Fügt einen neuen Datensatz/Titel ein.");
  BitBtn10 = AddToolButton("BitBtn10", 226, "Löscht den aktuellen Datensatz/Titel.");
  BitBtn11 = AddToolButton("BitBtn11", 272, "Blättert zum ersten Eintrag der Datenbank.");
  BitBtn12 = AddToolButton("BitBtn12", 304, "Blättert einen Datensatz vor.");
  BitBtn13 = AddToolButton("BitBtn13", 336, "Blättert zum nächsten Datensatz.");
  BitBtn14 = AddToolButton("BitBtn14", 368, "Blättert zum letzten Datensatz.");

  TabbedNotebook1 = new QTabWidget(client);
  TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
  TabbedNotebook1->setGeometry(4, 40, kClientWidth - 8, 358);
  auto* page1 = new QWidget;
  page1->setObjectName(QStringLiteral("Stammdaten"));
  auto* page2 = new QWidget;
  page2->setObjectName(QStringLiteral("Titelverz"));
  // The pages were created without a parent; addTab makes them children of the notebook, which
  // deletes them with itself.
  TabbedNotebook1->addTab(page1, QStringLiteral("Stammdaten"));
  TabbedNotebook1->addTab(page2, QStringLiteral("Titelverz."));

  // The pointer is taken by reference so that the helper fills the form's member. No size is set,
  // so Qt fits the label to its text when it is first shown.
  auto label = [&](QLabel*& l, const char* name, const char* text, int x, int y) {
    l = new QLabel(Utf8(text), page1);
    l->setObjectName(Utf8(name));
    l->move(x, y);
  };
  auto edit = [&](QLineEdit*& e, const char* name, const char* accessible, const char* hint, int x, int y, int w,
                  int max_length) {
    e = new QLineEdit(page1);
    e->setObjectName(Utf8(name));
    e->setGeometry(x, y, w, 22);
    // A max_length of 0 means no limit of our own: Edit3 to Edit6 keep Qt's default, while Edit1
    // and Edit2 stop at 50 characters.
    if (max_length > 0) e->setMaxLength(max_length);
    e->setToolTip(Utf8(hint));
    e->setStatusTip(Utf8(hint));
    e->setAccessibleName(Utf8(accessible));
    // The card fields start disabled, so nothing can be typed until other code enables them.
    e->setEnabled(false);
    // The form sees the field's events before the field does. The combo boxes below do not get
    // this filter.
    e->installEventFilter(this);
  };
  auto combo = [&](QComboBox*& c, const char* name, const char* accessible, const char* hint, int x, int y, int w) {
    c = new QComboBox(page1);
    c->setObjectName(Utf8(name));
    MakeSuggestionComboBox(c);
    // lineEdit() is null until the box is editable, so MakeSuggestionComboBox has to come first.
    c->lineEdit()->setMaxLength(25);
    c->setGeometry(x, y, w, 24);
    c->setToolTip(Utf8(hint));
    c->setStatusTip(Utf8(hint));
    c->setAccessibleName(Utf8(accessible));
    c->setEnabled(false);
  };

  CheckBox1 = new QCheckBox(page1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->move(10, 14);
  CheckBox1->setEnabled(false);
  CheckBox1->setAccessibleName(QStringLiteral("Markiert"));

  label(Label1, "Label1", "Titel", 34, 16);
  edit(Edit1, "Edit1", "Titel", "Feld für den Titel der CD.", 130, 12, 470, 50);
  label(Label2, "Label2", "Herausgeber", 34, 48);
  edit(Edit2, "Edit2", "Herausgeber", "Feld für den Herausgeber.", 130, 44, 470, 50);
  label(Label3, "Label3", "Klassifizierung", 34, 80);
  combo(ComboBox1, "ComboBox1", "Klassifizierung", "Klassifizierung des Musiktitels.", 130, 76, 220);
  label(Label4, "Label4", "Bew.", 370, 80);
  combo(ComboBox2, "ComboBox2", "Bew.", "Feld für Ihre Bewertung.", 410, 76, 190);
  label(Label5, "Label5", "Jahr", 34, 112);
  edit(Edit3, "Edit3", "Jahr", "Feld für das Erscheinungsjahr.", 130, 108, 70, 0);
  label(Label6, "Label6", "Art", 34, 144);
  edit(Edit4, "Edit4", "Art", "Feld für die Art der Aufnahme.", 130, 140, 100, 0);
  label(Label7, "Label7", "Preis", 34, 176);
  edit(Edit5, "Edit5", "Preis", "Feld für den Preis der CD.", 130, 172, 100, 0);
  label(Label8, "Label8", "Gesamtdauer", 34, 208);
  edit(Edit6, "Edit6", "Gesamtdauer", "Feld für die Gesamtdauer des Musikträgers.", 130, 204, 100, 0);

  Memo1 = new QPlainTextEdit(page1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(260, 108, 340, 210);
  Memo1->setToolTip(Utf8("Feld für Kurzinfos (verliehen an etc.)"));
  Memo1->setStatusTip(Utf8("Feld für Kurzinfos (verliehen an etc.)"));
  Memo1->setAccessibleName(QStringLiteral("Bemerkung"));
  // Tab moves on to the next control instead of inserting a tab character, which keeps the tab
  // order below working from the memo onwards.
  Memo1->setTabChangesFocus(true);
  Memo1->setEnabled(false);
  Memo1->installEventFilter(this);

  auto* bevel = new QFrame(page1);
  bevel->setObjectName(QStringLiteral("Bevel6"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(10, 236, 240, 4);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), page1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(34, 250, 100, 28);
  BitBtn1->setToolTip(Utf8("Speichert die Änderung/Neuanlage."));
  BitBtn1->setStatusTip(Utf8("Speichert die Änderung/Neuanlage."));
  BitBtn1->setAccessibleName(QStringLiteral("OK"));
  BitBtn1->setDefault(true);
  // An explicitly hidden button stays hidden when its page is shown, so it has to be shown on
  // purpose. The Enter handling in WireCardEntry relies on this to tell whether saving is on
  // offer.
  BitBtn1->hide();
  BitBtn2 = new QPushButton(QStringLiteral("Abbruch"), page1);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(34, 286, 100, 28);
  BitBtn2->setToolTip(Utf8("Bricht diese Funktion ab."));
  BitBtn2->setStatusTip(Utf8("Bricht diese Funktion ab."));
  BitBtn2->setAccessibleName(QStringLiteral("Abbruch"));
  BitBtn2->hide();

  // The tab order of the card fields follows the order of the card.
  QWidget::setTabOrder(Edit1, Edit2);
  // Each call places its second widget directly after its first, so the chain is built from front
  // to back and a new field must be inserted in both neighbouring calls. Tab skips the hidden or
  // disabled ones.
  QWidget::setTabOrder(Edit2, ComboBox1);
  QWidget::setTabOrder(ComboBox1, ComboBox2);
  QWidget::setTabOrder(ComboBox2, Edit3);
  QWidget::setTabOrder(Edit3, Edit4);
  QWidget::setTabOrder(Edit4, Edit5);
  QWidget::setTabOrder(Edit5, Edit6);
  QWidget::setTabOrder(Edit6, Memo1);
  QWidget::setTabOrder(Memo1, BitBtn1);
  QWidget::setTabOrder(BitBtn1, BitBtn2);

  // The grid starts with one row, which WireTrackList needs in order to select cell 0, 0.
  StringGrid1 = new QTableWidget(1, 3, page2);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setAccessibleName(QStringLiteral("Titelverzeichnis"));
  StringGrid1->setGeometry(4, 4, kClientWidth - 20, 320);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGrid1->setShowGrid(true);
  // Tab and Shift+Tab leave the grid for the next control; the arrow keys move inside it.
  StringGrid1->setTabKeyNavigation(false);
  // Titel and Interpret share the grid's width; Zeit is as wide as a time needs.
  const int time_width = CellWidthFor(StringGrid1, QStringLiteral("00:00"));
  // Both helpers measure the grid, so its geometry and grid lines must be set before. With a
  // column area of 570 and a time width of 45, the middle column gets (570 - 45) / 2 = 262 and the
  // stretched first one the remaining 263. The area leaves room for the vertical scroll bar; while
  // that is hidden, the first column takes its space too.
  StretchFirstColumn(StringGrid1, {(ColumnAreaWidth(StringGrid1) - time_width) / 2, time_width});

  auto* status = new QFrame(client);
  status->setObjectName(QStringLiteral("Bevel2"));
  status->setFrameShape(QFrame::Panel);
  status->setFrameShadow(QFrame::Sunken);
  status->setGeometry(4, 404, 480, 26);
  auto* counter_frame = new QFrame(client);
  counter_frame->setObjectName(QStringLiteral("Bevel3"));
  counter_frame->setFrameShape(QFrame::Panel);
  counter_frame->setFrameShadow(QFrame::Sunken);
  counter_frame->setGeometry(490, 404, 132, 26);
  for (const char* name : {"Bevel4", "Bevel5"}) {
    auto* line = new QFrame(client);
    line->setObjectName(Utf8(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // name[5] is the digit of the name: Bevel4 lies at 36, just below the tool bar, and Bevel5 at
    // 400, between the notebook's end at 40 + 358 = 398 and the status line at 404.
    line->setGeometry(0, name[5] == '4' ? 36 : 400, kClientWidth, 3);
  }
  Label9 = new QLabel(Utf8("Alt oder F10 = Menü"), client);
  Label9->setObjectName(QStringLiteral("Label9"));
  // The label fits inside the sunken frame drawn before it: 10 + 470 = 480 stays left of the
  // frame's edge at 484. Label10 sits in its own frame in the same way, ending at 618 of 622.
  Label9->setGeometry(10, 408, 470, 18);
  // The two status labels change their text: a screen reader reads it as their name (which
  // stays unset, so it follows the text) and hears their role as the description.
  Label9->setAccessibleDescription(QStringLiteral("Statuszeile"));
  Label10 = new QLabel(QStringLiteral("1/1"), client);
  Label10->setObjectName(QStringLiteral("Label10"));
  Label10->setGeometry(494, 408, 124, 18);
  Label10->setAlignment(Qt::AlignCenter);
  Label10->setToolTip(Utf8("Die aktuelle/gesamte Datensatzanzeige."));
  Label10->setStatusTip(Utf8("Die aktuelle/gesamte Datensatzanzeige."));
  Label10->setAccessibleDescription(QStringLiteral("Datensatzanzeige"));
}
