// Window tests of the keyboard: every short-cut sent as a key to the window, F10 and Alt with
// a letter for the menus and their hints in the status line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "cards/track_list_commands_ui.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

// Records which menu item a key reached.
class ShortcutSpy : public QObject {
 public:
  // Object names in the order of delivery. The list grows until a test clears it, so whoever
  // compares it for one key has to empty it before sending that key.
  QStringList reached;

 protected:
  // Qt sends QEvent::Shortcut to the action that owns the key, so watched is that action and its
  // object name tells which one was hit. Returning false lets the event go on to the action; with
  // true the command would not run and the checks after the key would fail.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Shortcut) reached << watched->objectName();
    return false;
  }
};

class KeysTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The cards stand in title order with records 0, 1 and 2, so paging runs from 1/3 to 3/3. The
    // first card needs its two tracks: F8 asks about a selected track, and the grid test moves
    // down to a second row.
    BuildDatabase(Path("a.MUS"), {{"Adagio", 0, {{"Satz 1", "Orchester", "9:10"}, {"Satz 2", "Orchester", "7:05"}}},
                                  {"Blues", 1},
                                  {"Zugabe", 2}});
    Open(Path("a.MUS"));
    form->show();
    form->activateWindow();
    // Short-cuts and focus need an active window, so a failure here ends the test before its body
    // runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The filter goes on the actions that exist now; an action created later would run unseen by
    // the spy.
    for (QAction* a : form->findChildren<QAction*>()) a->installEventFilter(&spy);
  }

  QString Page() const { return form->TabbedNotebook1->tabText(form->TabbedNotebook1->currentIndex()); }

  // Queues a cancelled dialog and notes which it was.
  void CancelDialog() {
    // Both texts are taken during the call, while the dialog surely exists. They stay set until
    // the next dialog, but the titles that the cases expect all differ, so one left over from an
    // earlier key fails the check.
    platform.dialogs.push_back([this](QDialog& d) {
      caption = d.windowTitle();
      dialog = d.objectName();
      return static_cast<int>(QDialog::Rejected);
    });
  }

  // Null stands for two states: no popup is open, or the open popup is not a menu.
  QMenu* OpenMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  // Closing one popup can leave another one active below it, so this repeats until none is left.
  void CloseMenus() const {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  ShortcutSpy spy;
  QString caption;
  QString dialog;
};

// One key press with its preparation and its proof. The member before may be empty and is tested
// for that; check is called without such a test and must be set.
struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Object name of the action that must receive the key. It is null in the half-built cases from
  // search until with_key fills it in.
  const char* item;
  // Prepares the command (queued answers, page), if it needs that.
  std::function<void()> before;
  // Checks that the command ran and leaves the window as it was found.
  std::function<void()> check;
};

// The cases share one window and run in order, and several rest on the one before: F7 brings up
// the track page that F8 needs and F6 goes back, Ctrl+V pages to 2/3 and Ctrl+Z returns to 1/3,
// Ctrl+M sets the mark that Ctrl+K removes. A new case must not split such a group.
TEST_F(KeysTest, EveryShortcutKeyRunsItsCommand) {
  // Builds what the search and list keys have in common: a cancelled dialog whose title must
  // match. The lambda keeps the pointer to the text, not a copy, which works because string
  // literals live as long as the program.
  auto search = [this](const char* expected) {
    return KeyCase{Qt::Key_unknown, {}, nullptr, [this] { CancelDialog(); },
                   [this, expected] { EXPECT_EQ(caption, QString::fromUtf8(expected)); }};
  };
  // Takes the case by value, so key and item are filled in on a copy that is handed back for the
  // array.
  auto with_key = [](KeyCase c, Qt::Key key, Qt::KeyboardModifiers mods, const char* item) {
    c.key = key;
    c.modifiers = mods;
    c.item = item;
    return c;
  };
  // Mode is 1 while a new card is entered and 2 while one is edited. The click on BitBtn2 aborts
  // the entry; without it the following keys would arrive with the entry still open.
  auto leave_entry = [this](int16_t mode) {
    EXPECT_EQ(static_cast<int>(form->card_file().Mode), mode);
    EXPECT_TRUE(form->BitBtn1->isVisible());
    Click("BitBtn2");
  };
  const KeyCase cases[] = {
      {Qt::Key_F1, {}, "Inhalt1", nullptr,
       [this] { EXPECT_EQ(platform.help_calls.back(), std::make_pair(QStringLiteral("musik.hlp"), 0)); }},
      {Qt::Key_F2, {}, "Editierungsichern1", nullptr, [&, this] { leave_entry(2); }},
      {Qt::Key_F3, {}, "Auswhlen1", [this] { platform.file_names.push_back(std::nullopt); },
       [this] { EXPECT_TRUE(platform.file_names.empty()) << "the open dialog was not asked"; }},
      {Qt::Key_F4, {}, "Neueinfgen1", nullptr, [&, this] { leave_entry(1); }},
      {Qt::Key_F7, {}, "Bemerkung1", nullptr, [this] { EXPECT_EQ(Page(), QStringLiteral("Titelverz.")); }},
      // On the page "Titelverz." the delete key works on the selected track: Nein keeps it.
      {Qt::Key_F8, {}, "Lschen2", [this] { platform.answers.push_back(false); },
       [this] {
         // This wording shows that F8 took the branch for a track, because F7 before it had
         // switched the page.
         EXPECT_EQ(platform.Questions().back(), QString::fromUtf8("Aktuellen Titel löschen?"));
       }},
      {Qt::Key_F6, {}, "Titelverzeichnis1", nullptr, [this] { EXPECT_EQ(Page(), QStringLiteral("Stammdaten")); }},
      with_key(search("Nach Titel suchen..."), Qt::Key_F1, Qt::ControlModifier, "nachTitelsuchen1"),
      with_key(search("Nach Herausgeber suchen..."), Qt::Key_F2, Qt::ControlModifier, "nachAutorsuchen1"),
      with_key(search("Nach Jahr suchen..."), Qt::Key_F3, Qt::ControlModifier, "nachSachgebiet1"),
      with_key(search("Nach Art suchen..."), Qt::Key_F4, Qt::ControlModifier, "nachBandsuchen1"),
      with_key(search("Nach Preis suchen..."), Qt::Key_F5, Qt::ControlModifier, "nachVerlagsuchen1"),
      with_key(search("Nach Klassifizierung suchen..."), Qt::Key_F6, Qt::ControlModifier, "nachKlassifizierungsuchen1"),
      with_key(search("Nach Bewertung suchen..."), Qt::Key_F7, Qt::ControlModifier, "nachBewertungsuchen1"),
      with_key(search("Nach Bemerkung suchen..."), Qt::Key_F8, Qt::ControlModifier, "nachBemerkungsuchen1"),
      with_key(search("in gesamter Karte suchen..."), Qt::Key_F9, Qt::ControlModifier, "ingesamterKartesuchen1"),
      with_key(search("im Titelverzeichnis suchen..."), Qt::Key_F10, Qt::ControlModifier, "imTitelverzeichnissuchen1"),
      {Qt::Key_V, Qt::ControlModifier, "Vorwrtsblttern1", nullptr, [this] { EXPECT_EQ(Counter(), QStringLiteral("2/3")); }},
      {Qt::Key_Z, Qt::ControlModifier, "Zurckblttern1", nullptr, [this] { EXPECT_EQ(Counter(), QStringLiteral("1/3")); }},
      // The focus jumps lead into the fields only during card entry, when they are disabled.
      {Qt::Key_T, Qt::ControlModifier, "Titel1", nullptr, [this] { EXPECT_TRUE(platform.shown.empty()); }},
      {Qt::Key_H, Qt::ControlModifier, "Autor1", nullptr, [this] { EXPECT_TRUE(platform.shown.empty()); }},
      {Qt::Key_B, Qt::ControlModifier, "Sachgebiet1", nullptr, [this] { EXPECT_TRUE(platform.shown.empty()); }},
      {Qt::Key_M, Qt::ControlModifier, "MarkiereKarte1", nullptr, [this] { EXPECT_TRUE(form->CheckBox1->isChecked()); }},
      {Qt::Key_K, Qt::ControlModifier, "Kartenichtmarkieren1", nullptr,
       [this] { EXPECT_FALSE(form->CheckBox1->isChecked()); }},
      {Qt::Key_F1, Qt::ShiftModifier, "ListeallerKarten1", [this] { CancelDialog(); },
       [this] { EXPECT_EQ(dialog, QStringLiteral("BtnBottomDlg5")); }},
      with_key(search("Liste eines Herausgebers anzeigen..."), Qt::Key_F2, Qt::ShiftModifier, "ListeeinesHerausgebers1"),
      with_key(search("Liste einer Klassifizierung anzeigen..."), Qt::Key_F3, Qt::ShiftModifier,
               "ListeeinerKlassifizierung1"),
      with_key(search("Liste einer Bewertung anzeigen..."), Qt::Key_F4, Qt::ShiftModifier, "ListeeinerBewertung1"),
      with_key(search("Liste einer Art anzeigen..."), Qt::Key_F5, Qt::ShiftModifier, "ListeeinerArt1"),
      with_key(search("Kalender"), Qt::Key_F6, Qt::ShiftModifier, "Kalender1"),
      {Qt::Key_F4, Qt::AltModifier, "Beenden1", [this] { platform.answers.push_back(false); },
       [this] {
         // The answer queued for this question is false, so the window must still be visible
         // afterwards.
         EXPECT_EQ(platform.Questions().back(), QStringLiteral("Wollen Sie Klangora Musik beenden?"));
         EXPECT_TRUE(form->isVisible());
       }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.item);
    spy.reached.clear();
    platform.Clear();
    // Runs after the clear, so the answers it queues are still there when the key arrives.
    if (c.before) c.before();
    QTest::keyClick(form.get(), c.key, c.modifiers);
    // Exactly one name must be there: a key that reaches no action or two fails. This proves
    // delivery; whether the command did its work is left to check().
    EXPECT_EQ(spy.reached, QStringList{QString::fromUtf8(c.item)});
    c.check();
  }
}

TEST_F(KeysTest, F10OpensTheMenuBarWithItsFirstItem) {
  QTest::keyClick(form.get(), Qt::Key_F10);
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("MenuItem1"));
  EXPECT_EQ(menu->activeAction(), form->Action(QStringLiteral("Auswhlen1")));
  EXPECT_EQ(form->Label9->text(), QString::fromUtf8("Sie können eine Datei zur weiteren Bearbeitung auswählen."));
  // The arrow keys walk the menu bar from there.
  QTest::keyClick(menu, Qt::Key_Right);
  // The arrow opens the neighbouring menu, so the popup is looked up again instead of reusing the
  // pointer to the first one.
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(OpenMenu()->objectName(), QStringLiteral("Bearbeitung1"));
  CloseMenus();
  // Plain F10 belongs to the menu bar. Had it set off a short-cut, such as that of the Ctrl+F10
  // item, the name would be in this list.
  EXPECT_TRUE(spy.reached.isEmpty());
}

TEST_F(KeysTest, MenuOpenedWithAltAndALetterShowsTheHintOfItsHighlightedItem) {
  struct Case {
    Qt::Key letter;
    const char* menu;
    const char* hint;
  };
  const Case cases[] = {
      {Qt::Key_D, "MenuItem1", "Sie können eine Datei zur weiteren Bearbeitung auswählen."},
      {Qt::Key_B, "Bearbeitung1", "Sichert die Veränderungen, die aktuelle Karte."},
      {Qt::Key_S, "Suchen1", "Suche nach einem Titel oder Untertitel."},
      {Qt::Key_M, "Markieren1", "Markiert die aktuelle Karte."},
      {Qt::Key_E, "Einstellungen1", "Konfiguriert die Listenausgabe."},
      {Qt::Key_H, "Hilfe1", "Ruft den Index der Hilfe auf."},
  };
  // The second round opens each menu again, so a highlight or hint that appears just on the first
  // opening fails.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.menu);
      // The letter is the one behind the ampersand in the menu's title, such as D in "&Datei".
      QTest::keyClick(form.get(), c.letter, Qt::AltModifier);
      QMenu* menu = OpenMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->objectName(), QString::fromUtf8(c.menu));
      ASSERT_NE(menu->activeAction(), nullptr);
      EXPECT_EQ(menu->activeAction()->statusTip(), QString::fromUtf8(c.hint));
      EXPECT_EQ(form->Label9->text(), QString::fromUtf8(c.hint));
      // The menu drops down over the mouse pointer, which so leaves the control under it; the
      // control then takes its own hint back from the status line.
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(form->Memo1, &leave);
      EXPECT_EQ(form->Label9->text(), QString::fromUtf8(c.hint));
      CloseMenus();
    }
  }

  // A menu without an enabled item highlights nothing and shows the menu's own hint.
  Click("BitBtn9");
  // The card entry begun above leaves this menu nothing to highlight, so the key that gave an
  // item's hint in the loop now has to give the menu's.
  QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(OpenMenu()->activeAction(), nullptr);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form->Memo1, &leave);
  EXPECT_EQ(form->Label9->text(), QString::fromUtf8("Menü mit Suchfunktionen."));
  CloseMenus();
  Click("BitBtn2");
}

TEST_F(KeysTest, AfterSavingOrAbortingTheFocusIsOnTheNewCardButton) {
  // A user who goes on typing after OK or Abbruch starts a new card; no key opens a file dialog.
  struct Case {
    const char* how;
    Qt::Key begin;
    std::function<void()> end;
  };
  // Both keys go to whatever has the focus, so this also relies on F2 and F4 placing it in a field
  // that takes text and saves on Return.
  auto type_and_enter = [] {
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  auto click_abort = [this] { QTest::mouseClick(form->BitBtn2, Qt::LeftButton); };
  // A button takes Space as a click once it has the focus, hence setFocus() first.
  auto space_on_abort = [this] {
    form->BitBtn2->setFocus();
    QTest::keyClick(form->BitBtn2, Qt::Key_Space);
  };
  auto click_ok = [this] {
    QTest::keyClicks(form->Edit1, QStringLiteral("y"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
  };
  const Case cases[] = {{"new card saved by Enter", Qt::Key_F4, type_and_enter},
                        {"edit saved by Enter", Qt::Key_F2, type_and_enter},
                        {"edit saved by a click on OK", Qt::Key_F2, click_ok},
                        {"new card aborted by a click", Qt::Key_F4, click_abort},
                        {"edit aborted by Space on Abbruch", Qt::Key_F2, space_on_abort}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QTest::keyClick(form.get(), c.begin);
    ASSERT_TRUE(form->BitBtn1->isVisible());
    c.end();
    ASSERT_FALSE(form->BitBtn1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->BitBtn9);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(form->BitBtn1->isVisible());
    EXPECT_EQ(static_cast<int>(form->card_file().Mode), 1);
    // Aborts the card that Space has just started, so that the next case begins outside card
    // entry.
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(platform.file_filters.size(), 1u) << "only the open dialog of the set-up";
  }
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(KeysTest, TabAndShiftTabLeaveTheTrackGridAndTheArrowsMoveInIt) {
  // The grid lies on the second page and cannot take the focus while that page is hidden.
  QTest::keyClick(form.get(), Qt::Key_F7);
  QTableWidget* grid = form->StringGrid1;
  grid->setFocus();
  ASSERT_TRUE(grid->hasFocus());
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->currentColumn(), 1);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentRow(), 1);
  // The grid counts its rows from 0 without the heading, while SelectedTrackRow counts the heading
  // as row 0: grid row 1, the second track, is 2 there.
  EXPECT_EQ(form->track_list().SelectedTrackRow, 2);
  for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    // Needed in each pass, because the Tab of the pass before has moved the focus away.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab, mods);
    EXPECT_FALSE(grid->hasFocus()) << (mods ? "Shift+Tab" : "Tab");
    EXPECT_EQ(grid->currentRow(), 1);  // the selection stays where it was
  }
}

}  // namespace
}  // namespace musik::testing
