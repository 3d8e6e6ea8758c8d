/*
 * Drives the main window through its menu items, buttons and keys and compares what it then shows.
 * The tests that need cards write small databases into the temporary folder, open them through the
 * form and read back the counter, the fields, the track grid and which commands are on. Messages
 * and help calls are caught by the fixture's platform object and checked there. Cards are stored
 * by record number but shown in title order, so several of the databases use record numbers that
 * differ from the positions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "cards/track_list_commands_ui.h"
#include "extras/clipboard_commands_ui.h"
#include "scan/scan.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

// Off until a database is open. After opening on the first of several cards they are on, apart
// from the two commands that page backwards, so a new item that needs a database belongs in this
// list.
const char* const kDatabaseItems[] = {
    "Exportieren1", "Info1", "Editierungsichern1", "Neueinfgen1", "Lschen2", "Wiederherstellen1", "Duplizieren1",
    "Exportieren2", "nachTitelsuchen1", "nachAutorsuchen1", "nachSachgebiet1", "nachBandsuchen1",
    "nachVerlagsuchen1", "nachKlassifizierungsuchen1", "nachBewertungsuchen1", "nachBemerkungsuchen1",
    "ingesamterKartesuchen1", "imTitelverzeichnissuchen1", "Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1",
    "LetzteKarte1", "Nchstemarkierte1", "Vorherigemarkierte1", "ListeallerKarten1", "ListeeinesHerausgebers1",
    "ListeeinerKlassifizierung1", "ListeeinerBewertung1", "ListeeinerArt1", "MarkiereKarte1",
    "Kartenichtmarkieren1", "nach1", "nachAutormarkieren1", "nachJahrmarkieren1", "nachArtmarkieren1",
    "nachSachgebietmarkieren1", "nachBemerkungmarkieren1", "nachTitelverzeichnismarkieren1", "Alle1",
    "AlleKarten1", "Markierungeninvertieren1", "Lsche1", "MarkierteKarteninDatei1", "Karteikarte1",
    "AlleKartendrucken1", "alleMarkiertendrucken1", "ListeallerKarten2", "Listedermarkierten1", "Alleeines1",
    "Cassetteneinlage1"};

const char* const kAlwaysItems[] = {
    "Auswhlen1", "NeueDateianlegen1", "Verzeichnis1", "Lschen1", "Kalender1", "Beenden1", "Titelverzeichnis1",
    "Bemerkung1", "Titel1", "Autor1", "Sachgebiet1", "Player1", "Listenanzeige1", "MatchCodeTitelUntertitel1",
    "TitelUntertitelAutor1", "TitelAutorSachgebiet1", "Statuszeile1", "Farbe1", "Interpretbernehmen1",
    "Druckereinstellen1", "Inhalt1", "Hilfeverwenden1", "ber1"};

using MainWindowTest = FormTest;

TEST_F(MainWindowTest, StartState) {
  // The title without a file ends in a space, which the title with an opened file does not have;
  // both are compared exactly.
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("[Unbenannt] - Klangora Musik für Windows 2.0 "));
  EXPECT_EQ(form->Label9->text(), QString::fromUtf8("Alt oder F10 = Menü"));
  EXPECT_EQ(form->Label10->text(), QStringLiteral("1/1"));
  EXPECT_EQ(form->centralWidget()->size(), QSize(626, 434));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  for (const char* name : kDatabaseItems) EXPECT_FALSE(ActionEnabled(name)) << name;
  for (const char* name : kAlwaysItems) EXPECT_TRUE(ActionEnabled(name)) << name;
  for (const char* b : {"BitBtn6", "BitBtn7", "BitBtn8", "BitBtn9", "BitBtn10", "BitBtn11", "BitBtn12", "BitBtn13",
                        "BitBtn14"}) {
    EXPECT_FALSE(ButtonEnabled(b)) << b;
  }
  EXPECT_TRUE(ButtonEnabled("BitBtn3"));
  EXPECT_TRUE(ButtonEnabled("BitBtn4"));
  // isVisibleTo asks whether the button would be visible if the form were shown. This test does
  // not show the form, so isVisible could be false for any button and would prove nothing.
  EXPECT_FALSE(form->BitBtn1->isVisibleTo(form.get()));
  EXPECT_FALSE(form->BitBtn2->isVisibleTo(form.get()));
  for (QWidget* w : form->CardFieldControls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(form->CheckBox1->isEnabled());
  // The card is read in the disabled fields: their text stays dark.
  for (QWidget* w : form->CardFieldControls()) {
    EXPECT_LT(w->palette().color(QPalette::Disabled, QPalette::Text).lightness(), 100) << w->objectName().toStdString();
  }
  EXPECT_EQ(form->TabbedNotebook1->tabText(form->TabbedNotebook1->currentIndex()), QStringLiteral("Stammdaten"));
  EXPECT_EQ(form->TabbedNotebook1->tabText(1), QStringLiteral("Titelverz."));
  for (const char* name : {"MatchCodeTitelUntertitel1", "Statuszeile1", "Interpretbernehmen1"}) {
    EXPECT_TRUE(form->Action(QString::fromUtf8(name))->isChecked()) << name;
  }
  for (const char* name : {"TitelUntertitelAutor1", "TitelAutorSachgebiet1", "Farbe1"}) {
    EXPECT_FALSE(form->Action(QString::fromUtf8(name))->isChecked()) << name;
  }
  EXPECT_EQ(form->track_list().GridRowCount(), 2);
  EXPECT_EQ(form->StringGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("Titel"));
  EXPECT_EQ(form->StringGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("Interpret"));
  EXPECT_EQ(form->StringGrid1->horizontalHeaderItem(2)->text(), QStringLiteral("Zeit"));
  EXPECT_EQ(form->HelpFile, QStringLiteral("C:\\PROJEKTE\\ZIDOD11\\MUSIK.HLP"));
}

TEST_F(MainWindowTest, MenuItemsShowGermanShortcutsAndReactToTheirKeys) {
  struct Case {
    const char* name;
    const char* caption;
    // The German text shown for the key, nullptr for an item without one; the key itself is
    // compared separately through the next field.
    const char* shortcut_text;
    QKeySequence key;
    int help_context;
  };
  const Case cases[] = {
      {"Auswhlen1", "&Auswählen...", "F3", QKeySequence(Qt::Key_F3), 101},
      {"NeueDateianlegen1", "&Neue Datei anlegen", nullptr, QKeySequence(), 102},
      {"Kalender1", "&Kalender...", "Umsch+F6", QKeySequence(Qt::SHIFT | Qt::Key_F6), 100},
      {"Beenden1", "&Beenden", "Alt+F4", QKeySequence(Qt::ALT | Qt::Key_F4), 100},
      {"Titel1", "&Titel", "Strg+T", QKeySequence(Qt::CTRL | Qt::Key_T), 200},
      {"imTitelverzeichnissuchen1", "i&m Titelverzeichnis suchen...", "Strg+F10", QKeySequence(Qt::CTRL | Qt::Key_F10), 300},
      {"ListeeinerArt1", "Liste einer &Art...", "Umsch+F5", QKeySequence(Qt::SHIFT | Qt::Key_F5), 400},
      {"Kartenichtmarkieren1", "&Karte nicht markieren", "Strg+K", QKeySequence(Qt::CTRL | Qt::Key_K), 500},
      {"Cassetteneinlage1", "&Cassetteneinlage...", nullptr, QKeySequence(), 600},
      {"Druckereinstellen1", "&Drucker einstellen...", nullptr, QKeySequence(), 800},
  };
  for (const Case& c : cases) {
    QAction* a = form->Action(QString::fromUtf8(c.name));
    ASSERT_NE(a, nullptr) << c.name;
    // Qt shows what follows a tab in the item text in the place of the short-cut, so the German
    // names are part of the text: Kalender1 has "&Kalender...", a tab and "Umsch+F6", while its
    // real key is Shift+F6. Without a short-cut there is no tab either.
    const QString expected_text =
        QString::fromUtf8(c.caption) + (c.shortcut_text ? QStringLiteral("\t") + QString::fromUtf8(c.shortcut_text) : QString());
    EXPECT_EQ(a->text(), expected_text) << c.name;
    EXPECT_EQ(a->shortcut(), c.key) << c.name;
    EXPECT_EQ(a->property("helpContext").toInt(), c.help_context) << c.name;
    EXPECT_FALSE(a->statusTip().isEmpty()) << c.name;
  }
  EXPECT_FALSE(form->Action(QStringLiteral("Inhalt1"))->property("helpContext").isValid());
  EXPECT_EQ(form->Action(QStringLiteral("N17"))->isSeparator(), true);

  // The nine menus in their order; "&Player" is a command on the menu bar itself.
  QStringList titles;
  for (QAction* a : form->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&Datei", "&Bearbeitung", "&Suchen", "&Liste", "&Markieren", "&Ausdrucken",
                                 "&Player", "&Einstellungen", "&Hilfe"}));
  EXPECT_EQ(form->Action(QStringLiteral("Player1"))->menu(), nullptr);
}

TEST_F(MainWindowTest, HighlightedMenuItemShowsItsHintInTheStatusLine) {
  auto* menu = form->findChild<QMenu*>(QStringLiteral("MenuItem1"));
  ASSERT_NE(menu, nullptr);
  form->show();
  // Making the menu title active opens its menu, which needs the form on the screen; the item can
  // then be highlighted without a mouse.
  form->menuBar()->setActiveAction(menu->menuAction());
  ASSERT_TRUE(menu->isVisible());
  menu->setActiveAction(form->Action(QStringLiteral("Beenden1")));
  EXPECT_EQ(form->Label9->text(), QString::fromUtf8("Beendet Klangora Bücher für Windows."));
  menu->close();

  // F1 on the highlighted item opens the help at that item's context.
  form->menuBar()->setActiveAction(menu->menuAction());
  menu->setActiveAction(form->Action(QStringLiteral("NeueDateianlegen1")));
  // The key goes to the open menu and not to the form, since an open popup menu takes the
  // keyboard. F1 must ask for the highlighted item's context, 102 as in the table of the test
  // above, and close the menu.
  QTest::keyClick(menu, Qt::Key_F1);
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0], std::make_pair(QStringLiteral("C:\\PROJEKTE\\ZIDOD11\\MUSIK.HLP"), 102));
  EXPECT_FALSE(menu->isVisible());

  // A control's hint reaches the status line the same way.
  QStatusTipEvent tip(form->BitBtn4->statusTip());
  QCoreApplication::sendEvent(form->BitBtn4, &tip);
  EXPECT_EQ(form->Label9->text(), QString::fromUtf8("Öffnet eine Musikdatenbank."));
}

TEST_F(MainWindowTest, ControlsCarryAccessibleNames) {
  const char* const names[] = {"Titel", "Herausgeber", "Klassifizierung", "Bew.", "Jahr",
                               "Art",   "Preis",       "Gesamtdauer",     "Bemerkung"};
  const auto fields = form->CardFieldControls();
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->accessibleName(), QString::fromUtf8(names[i]));
  for (QPushButton* b : form->findChildren<QPushButton*>()) {
    if (b->objectName().startsWith(QStringLiteral("BitBtn")) && b != form->BitBtn1 && b != form->BitBtn2) {
      EXPECT_EQ(b->accessibleName(), b->toolTip()) << b->objectName().toStdString();
      EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    }
  }
}

// A database written byte by byte: umlauts in code page 1252, garbage after the texts, a
// marked flag of 2 and record numbers that are not in title order.
void WriteRawDatabase(const std::string& base) {
  // Writes a text field: a length byte, the text, then # up to the capacity, so it fills capacity
  // + 1 bytes. Adagio at offset 2 with capacity 50 puts 6 in byte 2, the letters in 3 to 8 and #
  // in 9 to 52, and the next field starts at 53. The text must not be longer than the capacity. A
  // reader that ignores the length would show the #.
  auto text = [](std::vector<uint8_t>& rec, std::size_t offset, std::size_t capacity, const std::string& s) {
    rec[offset] = static_cast<uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) rec[offset + 1 + i] = static_cast<uint8_t>(s[i]);
    for (std::size_t i = s.size(); i < capacity; ++i) rec[offset + 1 + i] = '#';  // garbage
  };
  // Three slots of 388 bytes for the cards and three of 5802 for their tracks, both addressed by
  // record number. The slots start as zeros, so a card without track data has a track count of 0.
  std::vector<uint8_t> mus(3 * 388, 0);
  std::vector<uint8_t> dat(3 * 5802, 0);
  struct Card {
    int record;
    std::string titel, herausgeber, klassi, bewertung, jahr, art, preis, dauer, bemerkung;
    uint8_t marked;
  };
  const Card cards[] = {
      {2, "Adagio", "Tonhaus", "Klassik", "gut", "1990", "CD", "29,90", "61:20", "verliehen an\r\nPeter", 2},
      {0, "Blues f\xFCr M\xFCller", "\xC4rger Records", "Jazz", "sehr gut", "1969", "LP", "12,00", "40:00", "", 0},
      {1, "Zauberfl\xF6te", "Gro\xDF", "Oper", "", "2001", "MC", "", "", "", 1},
  };
  std::vector<uint8_t> idx(3 * 55, 0);
  int position = 0;
  for (const Card& c : cards) {
    std::vector<uint8_t> rec(388, 0);
    // Byte 0 is the marked flag and byte 1 stays 0; the texts start at byte 2. The last one, at
    // 187 with capacity 200, ends at byte 387 and so fills the record exactly.
    rec[0] = c.marked;
    text(rec, 2, 50, c.titel);
    text(rec, 53, 50, c.herausgeber);
    text(rec, 104, 25, c.klassi);
    text(rec, 130, 25, c.bewertung);
    text(rec, 156, 4, c.jahr);
    text(rec, 161, 7, c.art);
    text(rec, 169, 8, c.preis);
    text(rec, 178, 8, c.dauer);
    text(rec, 187, 200, c.bemerkung);
    std::copy(rec.begin(), rec.end(), mus.begin() + c.record * 388);
    std::vector<uint8_t> e(55, 0);
    text(e, 0, 50, c.titel);
    // An index entry of 55 bytes holds the title in bytes 0 to 50 and the record number from byte
    // 51. Just that one byte is set, which does for record numbers up to 255.
    e[51] = static_cast<uint8_t>(c.record);
    std::copy(e.begin(), e.end(), idx.begin() + position * 55);
    ++position;
  }
  // Record 2 (Adagio) has three tracks and stale rows after them.
  std::vector<uint8_t> t(5802, 0);
  // The count says three although four rows are written below. The fourth must not appear, so the
  // grid has to go by this byte.
  t[0] = 3;
  const char* rows[][3] = {{"Satz 1", "Orchester", "9:10"}, {"Satz 2", "Orchester", "7:05"},
                           {"Satz 3", "S\xF6listen", "12:00"}, {"alt", "alt", "0:00"}};
  // The tracks lie in three columns with room for 100 rows: titles from byte 2, artists from 2602,
  // times from 5202, and 5202 + 100 * 6 = 5802 is the record size. Row 3 has its title at 54, its
  // artist at 2654 and its time at 5214.
  for (int r = 1; r <= 4; ++r) {
    text(t, 2 + (r - 1) * 26, 25, rows[r - 1][0]);
    text(t, 2602 + (r - 1) * 26, 25, rows[r - 1][1]);
    text(t, 5202 + (r - 1) * 6, 5, rows[r - 1][2]);
  }
  std::copy(t.begin(), t.end(), dat.begin() + 2 * 5802);
  WriteBytes(base + ".MUS", mus);
  WriteBytes(base + ".IDX", idx);
  // The .TAG file holds the highest position, not the number of cards: 2 stands for three cards.
  WriteBytes(base + ".TAG", {2, 0, 0, 0});
  WriteBytes(base + ".DAT", dat);
}

TEST_F(MainWindowTest, OpeningShowsTheFirstCardInTitleOrder) {
  WriteRawDatabase(Path("jazz"));
  Open(Path("jazz.MUS"));
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(form->windowTitle(), QString::fromStdString(Path("jazz.MUS")) + QString::fromUtf8(" - Klangora Musik für Windows 2.0"));
  EXPECT_EQ(Counter(), QStringLiteral("1/3"));
  EXPECT_TRUE(form->CheckBox1->isChecked());  // flag 2
  // The texts in the order of CardField. The line break stored as two characters comes back as a
  // single one.
  const char* expected[] = {"Adagio", "Tonhaus", "Klassik", "gut", "1990", "CD", "29,90", "61:20", "verliehen an\nPeter"};
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(form->FieldText(static_cast<CardField>(i)), QString::fromUtf8(expected[i])) << i;
  }
  // The heading counts as a row here, so three tracks give 4. item() counts without the heading,
  // and row 2 below is the third track.
  EXPECT_EQ(form->track_list().GridRowCount(), 4);
  EXPECT_EQ(form->StringGrid1->item(2, 1)->text(), QString::fromUtf8("Sölisten"));
  EXPECT_EQ(form->StringGrid1->item(2, 2)->text(), QStringLiteral("12:00"));
  for (const char* name : kDatabaseItems) {
    if (std::string_view(name) != "ErsteKarte1" && std::string_view(name) != "Zurckblttern1") {
      EXPECT_TRUE(ActionEnabled(name)) << name;
    }
  }
  EXPECT_FALSE(ActionEnabled("ErsteKarte1"));
  EXPECT_FALSE(ActionEnabled("Zurckblttern1"));
  EXPECT_FALSE(ButtonEnabled("BitBtn11"));
  EXPECT_FALSE(ButtonEnabled("BitBtn12"));
  EXPECT_TRUE(ButtonEnabled("BitBtn13"));
  EXPECT_TRUE(ButtonEnabled("BitBtn14"));
  EXPECT_FALSE(ButtonEnabled("BitBtn6"));  // the clipboard buttons stay as they were

  // Paging follows the index: position 1 leads to record 0, position 2 to record 1.
  Click("BitBtn13");
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_EQ(form->Edit1->text(), QString::fromUtf8("Blues für Müller"));
  EXPECT_EQ(form->Edit2->text(), QString::fromUtf8("Ärger Records"));
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_EQ(form->track_list().GridRowCount(), 2);  // no tracks: the heading and one empty row
  EXPECT_EQ(form->StringGrid1->item(0, 0)->text(), QString());
  Click("BitBtn13");
  EXPECT_EQ(form->Edit1->text(), QString::fromUtf8("Zauberflöte"));
  EXPECT_EQ(form->Edit2->text(), QString::fromUtf8("Groß"));
}

TEST_F(MainWindowTest, PagingStatesThroughThreeCards) {
  BuildDatabase(Path("a.MUS"), {{"A", 1}, {"B", 2}, {"C", 0}});
  Open(Path("a.MUS"));
  // One command and the state expected after it; a null command stands for the state right after
  // opening.
  struct Step {
    const char* command;
    const char* counter;
    bool back;
    bool forward;
  };
  // The steps build on each other, since a command starts from the card the previous one left.
  // Taking one out or moving it changes what the later ones must show.
  const Step steps[] = {
      {nullptr, "1/3", false, true},          {"BitBtn13", "2/3", true, true},     {"Vorwrtsblttern1", "3/3", true, false},
      {"Zurckblttern1", "2/3", true, true},  {"BitBtn12", "1/3", false, true},    {"BitBtn14", "3/3", true, false},
      {"BitBtn11", "1/3", false, true},       {"LetzteKarte1", "3/3", true, false}, {"ErsteKarte1", "1/3", false, true},
  };
  for (const Step& s : steps) {
    if (s.command != nullptr) {
      if (std::string_view(s.command).rfind("BitBtn", 0) == 0) {
        Click(s.command);
      } else {
        Trigger(s.command);
      }
    }
    const std::string at = s.command ? s.command : "open";
    EXPECT_EQ(Counter(), QString::fromUtf8(s.counter)) << at;
    for (const char* b : {"BitBtn11", "BitBtn12"}) EXPECT_EQ(ButtonEnabled(b), s.back) << at << " " << b;
    for (const char* a : {"ErsteKarte1", "Zurckblttern1"}) EXPECT_EQ(ActionEnabled(a), s.back) << at << " " << a;
    for (const char* b : {"BitBtn13", "BitBtn14"}) EXPECT_EQ(ButtonEnabled(b), s.forward) << at << " " << b;
    for (const char* a : {"Vorwrtsblttern1", "LetzteKarte1"}) EXPECT_EQ(ActionEnabled(a), s.forward) << at << " " << a;
  }
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(MainWindowTest, OneCardDisablesAllPagingAndTwelveCardsEndAtTwelve) {
  BuildDatabase(Path("one.MUS"), {{"Nur", 0}});
  Open(Path("one.MUS"));
  EXPECT_EQ(Counter(), QStringLiteral("1/1"));
  for (const char* b : {"BitBtn11", "BitBtn12", "BitBtn13", "BitBtn14"}) EXPECT_FALSE(ButtonEnabled(b)) << b;
  for (const char* a : {"ErsteKarte1", "Zurckblttern1", "Vorwrtsblttern1", "LetzteKarte1"}) EXPECT_FALSE(ActionEnabled(a)) << a;

  std::vector<TestCard> twelve;
  // Titles run from A to L while the record numbers run from 11 down to 0. The last card by title
  // is thus the first record, and showing the last record instead would give A.
  for (int i = 0; i < 12; ++i) twelve.push_back({std::string(1, static_cast<char>('A' + i)), 11 - i});
  BuildDatabase(Path("zwoelf.MUS"), twelve);
  Open(Path("zwoelf.MUS"));
  Trigger("LetzteKarte1");
  EXPECT_EQ(Counter(), QStringLiteral("12/12"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("L"));
}

TEST_F(MainWindowTest, PositionPastTheEndStepsBackWithANotice) {
  BuildDatabase(Path("a.MUS"), {{"A", 0}, {"B", 1}});
  Open(Path("a.MUS"));
  form->card_file().CurrentPosition = 2;  // as after removing the last card
  // Positions start at 0, so two cards have 0 and 1, and 2 is one past the end. ShowCurrentCard
  // corrects the position to 1 but shows no other card, so the counter still says 1/2 from the
  // opening.
  form->ShowCurrentCard();
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QStringLiteral("Letzten Eintrag erreicht.")}));
  EXPECT_EQ(form->card_file().CurrentPosition, 1);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("A"));  // the previous card's fields stay
  EXPECT_EQ(Counter(), QStringLiteral("1/2"));
  EXPECT_FALSE(platform.busy);
}

TEST_F(MainWindowTest, MissingTagFileShowsTheErrorAndTheWindowStaysUsable) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"A", 0}, {"B", 1}});
  std::filesystem::remove(db.tag);
  Open(db.mus);
  // The message has three lines: the error, the file it concerns and the remedy, a command with
  // the database's path in quotes.
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromStdString(
                                 "Datei nicht gefunden\n" + db.tag + "\nAbhilfe: musik repair \"" + db.mus + "\"")}));
  EXPECT_FALSE(platform.busy);
  EXPECT_FALSE(ActionEnabled("nachTitelsuchen1"));  // no database is open after it
  EXPECT_EQ(form->Edit1->text(), QString());
  EXPECT_EQ(Counter(), QStringLiteral("1/1"));

  BuildDatabase(Path("b.MUS"), {{"Neu", 0}});
  Open(Path("b.MUS"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Neu"));
}

TEST_F(MainWindowTest, DamagedIndexShowsEndOfFileAndKeepsTheCounter) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"A", 0}, {"B", 1}});
  WriteBytes(db.tag, {5, 0, 0, 0});  // claims six cards
  Open(db.mus);
  // The jump goes to position 5, but the index holds two entries, so the read runs past the end of
  // the file.
  Trigger("LetzteKarte1");
  EXPECT_EQ(platform.Errors().back(), QStringLiteral("Lesen nach Dateiende (EOF)"));
  EXPECT_EQ(Counter(), QStringLiteral("6/6"));  // set before the failing read
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("A"));
}

TEST_F(MainWindowTest, PagesSwitchWithF6AndF7AndFocusJumpsNeedEntry) {
  form->show();
  form->activateWindow();
  // Focus can be checked just in an active window; the wait is needed because the activation may
  // arrive later.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Trigger("Bemerkung1");  // caption "Titel&verzeichnis"
  EXPECT_EQ(form->TabbedNotebook1->tabText(form->TabbedNotebook1->currentIndex()), QStringLiteral("Titelverz."));
  EXPECT_TRUE(form->OnTrackListPage());
  // Outside card entry the target fields are disabled: a jump leaves the page and the focus.
  form->StringGrid1->setFocus();
  for (const char* jump : {"Titel1", "Autor1", "Sachgebiet1"}) {
    Trigger(jump);
    EXPECT_TRUE(form->OnTrackListPage()) << jump;
    EXPECT_EQ(QApplication::focusWidget(), form->StringGrid1) << jump;
  }
  Trigger("Titelverzeichnis1");  // caption "Sta&mmdaten"
  EXPECT_EQ(form->TabbedNotebook1->currentIndex(), 0);
  EXPECT_FALSE(form->OnTrackListPage());
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(MainWindowTest, FocusedFieldFollowsTheEditsButNotTheComboBoxes) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Outside card entry the fields are disabled and a disabled widget cannot take the focus, so
  // they are switched on by hand here.
  for (QWidget* w : form->CardFieldControls()) w->setEnabled(true);
  EXPECT_EQ(form->clipboard().FocusedField, 0);
  form->Edit4->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form->clipboard().FocusedField, 4);
  // A combo box does not replace the remembered field: 4 from Edit4 stays until Memo1 sets 7.
  form->ComboBox1->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form->clipboard().FocusedField, 4);
  form->Memo1->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form->clipboard().FocusedField, 7);

  // Tab walks the fields in the order of the card.
  const auto fields = form->CardFieldControls();
  form->Edit1->setFocus();
  for (std::size_t i = 1; i < fields.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a child inside the control, so that counts as the control too.
    EXPECT_TRUE(focus == fields[i] || fields[i]->isAncestorOf(focus)) << fields[i]->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, HelpContentsSwitchesTheHelpFile) {
  Trigger("Inhalt1");
  // Until now HelpFile held the full path seen in the start state. It must change before the help
  // opens, because the call recorded below already carries the new name.
  EXPECT_EQ(form->HelpFile, QStringLiteral("musik.hlp"));
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0], std::make_pair(QStringLiteral("musik.hlp"), 0));
  Trigger("Hilfeverwenden1");  // does nothing by design
  EXPECT_EQ(platform.help_calls.size(), 1u);
  EXPECT_TRUE(platform.shown.empty());
}

}  // namespace
}  // namespace musik::testing
