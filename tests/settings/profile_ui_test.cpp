// Window tests of the start-up restore, the quit command and the settings of "&Einstellungen".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "cards/track_dialog_ui.h"
#include "cards/track_list_commands_ui.h"
#include "settings/profile.h"
#include "settings/settings_commands_ui.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

// The first line of the profiles these tests write and expect. It spells "fuer" without an umlaut,
// while the window titles checked below have "für", so the two strings are not interchangeable.
const char kHeading[] = "Profildatei - Klangora Musik fuer Windows 2.0";
// The order carries meaning: index i is the item of layout i + 1. CheckedLayouts and the click
// table of ListLayoutItemsCheckExactlyOne both depend on it.
const char* const kLayoutItems[] = {"MatchCodeTitelUntertitel1", "TitelUntertitelAutor1", "TitelAutorSachgebiet1"};

// Drives the main window through its named actions and exchanges settings with it through the
// profile file. The platform double outlives a Restart, so boxes recorded before it still count
// until platform.Clear() is called.
class ProfileWindowTest : public FormTest {
 protected:
  // The first activation of the main window, through the command guard as the program runs it.
  void Start() { form->Run([this] { form->settings().FormActivate(); }); }
  // The next run of the program in the same directory.
  void Restart() {
    // The old window goes first. Assigning straight away would build the new one while the old one
    // still exists, and two main windows would share the platform and the directory for a moment.
    form.reset();
    form = std::make_unique<TForm1>(platform);
    Start();
  }
  // The answer is queued before the command is triggered, because the question is asked and
  // answered while Trigger is still running.
  void Quit(bool answer) {
    platform.answers.push_back(answer);
    Trigger("Beenden1");
  }
  // A full profile has seven lines: heading, database path, position, list layout, status line,
  // colour scheme, carry-over. The last line ends in CRLF too, as the comparisons with the written
  // file expect.
  static void WriteProfileLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    WriteFileText(kProfileFileName, text);
  }
  bool Checked(const char* name) const { return form->Action(QString::fromUtf8(name))->isChecked(); }
  // Collects every checked item instead of stopping at the first, so that comparing with a
  // one-element list also fails when none or two are checked.
  std::vector<int> CheckedLayouts() const {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i) {
      if (Checked(kLayoutItems[i])) out.push_back(i + 1);
    }
    return out;
  }
  // Titles are zero-padded so that text order is number order up to 99. The second value is the
  // record number, shuffled by (i * 7) % n: with 13 cards, position 1 lies in record 7 and
  // position 2 in record 1. The numbers are distinct as long as n is no multiple of 7; with n = 7
  // all would be 0.
  static std::vector<TestCard> Cards(int n) {
    std::vector<TestCard> cards;
    for (int i = 0; i < n; ++i) {
      cards.push_back({"Karte " + std::string(i < 10 ? "0" : "") + std::to_string(i), (i * 7) % n});
    }
    return cards;
  }
};

TEST_F(ProfileWindowTest, QuitWritesTheSettingsAndTheNextStartRestoresThem) {
  const CardDatabase db = BuildDatabase(Path("jazz.MUS"), Cards(13));
  Open(db.mus);
  Trigger("LetzteKarte1");
  // One step back from the last of 13 cards, 12 - 1 = 11, gives a position that is neither the
  // first nor the last, so a restore that falls back to either end is noticed.
  Trigger("Zurckblttern1");
  ASSERT_EQ(form->card_file().CurrentPosition, 11);
  // This and the next three commands move each setting away from its starting value. Otherwise the
  // restart could pass on defaults alone.
  Trigger("TitelUntertitelAutor1");
  Trigger("Statuszeile1");
  Trigger("Farbe1");
  Trigger("Interpretbernehmen1");
  form->show();
  Quit(true);
  EXPECT_EQ(platform.Questions(), (std::vector<QString>{QStringLiteral("Wollen Sie Klangora Musik beenden?")}));
  EXPECT_EQ(form->Label9->text(), QStringLiteral("Profildatei wird angelegt..."));
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(platform.busy);
  // After the path come position 11, layout 2, status line off (0), colour scheme on (1) and
  // carry-over off (0).
  EXPECT_EQ(ReadFileText(kProfileFileName),
            std::string(kHeading) + "\r\n" + db.mus + "\r\n11\r\n2\r\n0\r\n1\r\n0\r\n");

  // Forgets the quit question, so that the check for an empty platform.shown speaks for the
  // restart alone.
  platform.Clear();
  Restart();
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(form->windowTitle(), QString::fromStdString(db.mus) + QString::fromUtf8(" - Klangora Musik für Windows 2.0"));
  EXPECT_EQ(form->card_file().CurrentPosition, 11);
  // The counter starts at one while CurrentPosition starts at zero, hence 12 for position 11.
  EXPECT_EQ(Counter(), QStringLiteral("12/13"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Karte 11"));
  EXPECT_EQ(CheckedLayouts(), std::vector<int>{2});
  EXPECT_EQ(form->ListLayout(), 2);
  EXPECT_FALSE(Checked("Statuszeile1"));
  EXPECT_TRUE(form->Label9->isHidden());
  EXPECT_FALSE(form->Label10->isHidden());
  EXPECT_TRUE(Checked("Farbe1"));
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 128, 0));
  EXPECT_EQ(form->Edit1->palette().color(QPalette::Base), QColor(0, 255, 255));
  EXPECT_FALSE(Checked("Interpretbernehmen1"));
  EXPECT_TRUE(ActionEnabled("nachTitelsuchen1"));
  EXPECT_TRUE(ButtonEnabled("BitBtn9"));
  EXPECT_TRUE(ButtonEnabled("BitBtn11"));  // set by showing the card
  EXPECT_FALSE(platform.busy);
}

// A database of n cards whose index names the one card n times.
CardDatabase WideDatabase(const std::string& mus, int n) {
  // One real card is enough: its index entry is copied n times, so all n positions lead to the
  // same record. Large positions can be tested this way without writing 40,000 records.
  const CardDatabase db = BuildDatabase(mus, {{"Weit", 0}});
  const std::vector<uint8_t> entry = ReadBytes(db.idx);
  std::vector<uint8_t> idx;
  for (int i = 0; i < n; ++i) idx.insert(idx.end(), entry.begin(), entry.end());
  WriteBytes(db.idx, idx);
  // The stored last index has to match the lengthened index, since it sets the upper limit of the
  // valid positions: 39999 for 40,000 entries.
  WriteLastIndex(db, n - 1, false);
  return db;
}

TEST_F(ProfileWindowTest, PositionLineIsTheWholeNumberAndOneOutsideTheCardsShowsTheFirst) {
  // 40,000 cards: 35000 and the last position are shown as they stand; a position outside
  // 0..LastIndex shows the first card, without a box.
  const CardDatabase wide = WideDatabase(Path("weit.MUS"), 40000);
  struct Case {
    const char* line;
    int32_t position;
  };
  // The values sit on the edges: 39999 is the last position and 40000 one past it, -1 is just
  // below the first, 32768 no longer fits a signed 16-bit number, and 99999999999 does not fit a
  // 32-bit one.
  const Case cases[] = {{"35000", 35000}, {"39999", 39999}, {"32768", 32768}, {"40000", 0},
                        {"70000", 0},     {"-23492", 0},    {"-1", 0},        {"99999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteProfileLines({kHeading, wide.mus, c.line, "1", "1", "0", "1"});
    Restart();
    EXPECT_TRUE(platform.shown.empty());
    EXPECT_EQ(form->card_file().CurrentPosition, c.position);
    // A rejected position has to be replaced completely: for "70000" the counter reads "1/40000".
    EXPECT_EQ(Counter(), QString::number(c.position + 1) + QStringLiteral("/40000"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Weit"));
    EXPECT_FALSE(platform.busy);
  }
  // Quitting writes the position as it is.
  WriteProfileLines({kHeading, wide.mus, "35000", "1", "1", "0", "1"});
  Restart();
  Quit(true);
  // 35000 has to survive the whole round trip from file to window and back, without being narrowed
  // on reading or on writing.
  EXPECT_EQ(ReadFileText(kProfileFileName), std::string(kHeading) + "\r\n" + wide.mus + "\r\n35000\r\n1\r\n1\r\n0\r\n1\r\n");
}

TEST_F(ProfileWindowTest, LayoutLineChecksExactlyOneItem) {
  BuildDatabase(Path("a.MUS"), Cards(1));
  struct Case {
    const char* line;
    int layout;
  };
  // Anything other than 1 or 2 ends at layout 3, whether it is another number, an empty line or no
  // number at all.
  const Case cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"7", 3}, {"", 3}, {"x", 3}};
  for (const Case& c : cases) {
    WriteProfileLines({kHeading, Path("a.MUS"), "0", c.line, "1", "0", "1"});
    Restart();
    EXPECT_EQ(CheckedLayouts(), std::vector<int>{c.layout}) << c.line;
    EXPECT_EQ(form->ListLayout(), c.layout) << c.line;
  }
  // The platform is not cleared inside the loop, so this one check covers the starts of all six
  // cases.
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ProfileWindowTest, ChoiceListsAreAppendedWithoutTheirHeading) {
  // The first line is a heading and is dropped. The blank line becomes an empty entry, but the
  // line end closing the file adds no further one, which gives two names and one empty text.
  WriteFileText("klassi.txt", "Klassifizierungen\r\nJazz\r\nKlassik\r\n\r\n");
  WriteFileText("spezi.txt", "Bewertungen\r\nsehr gut\r\n");
  form->ComboBox1->addItem(QStringLiteral("Vorher"));
  // Qt makes the first item added to an empty combo box the current one. Clearing the text here
  // means the later check on an empty field tests what Start does, not this preparation.
  form->ComboBox1->setEditText(QString());
  Start();
  QStringList klassi;
  for (int i = 0; i < form->ComboBox1->count(); ++i) klassi << form->ComboBox1->itemText(i);
  EXPECT_EQ(klassi, (QStringList{"Vorher", "Jazz", "Klassik", ""}));
  ASSERT_EQ(form->ComboBox2->count(), 1);
  EXPECT_EQ(form->ComboBox2->itemText(0), QStringLiteral("sehr gut"));
  // The fields stay empty, and without a profile no database is open.
  EXPECT_EQ(form->ComboBox1->currentText(), QString());
  EXPECT_EQ(form->ComboBox2->currentText(), QString());
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("[Unbenannt] - Klangora Musik für Windows 2.0 "));
  EXPECT_FALSE(ActionEnabled("nachTitelsuchen1"));
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_FALSE(platform.busy);
}

TEST_F(ProfileWindowTest, FirstStartInAnEmptyDirectory) {
  Start();
  // Without choice-list files the program's own choices are offered, and no file is written.
  auto items = [](QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  };
  // Just the size and two samples are checked for this list, while the five ratings below are
  // compared in full and in order.
  EXPECT_EQ(items(form->ComboBox1).size(), 26);
  EXPECT_TRUE(items(form->ComboBox1).contains(QString::fromUtf8("Hörbuch")));
  EXPECT_TRUE(items(form->ComboBox1).contains(QStringLiteral("Klassik")));
  EXPECT_EQ(items(form->ComboBox2), (QStringList{QStringLiteral("hervorragend"), QStringLiteral("sehr gut"),
                                                 QStringLiteral("gut"), QString::fromUtf8("mittelmäßig"),
                                                 QStringLiteral("schwach")}));
  EXPECT_EQ(form->ComboBox1->currentText(), QString());
  EXPECT_EQ(form->ComboBox2->currentText(), QString());
  EXPECT_FALSE(musik::FileExists("klassi.txt"));
  EXPECT_FALSE(musik::FileExists("spezi.txt"));
  // Without a database the title ends in a blank after "2.0", unlike the title with an open one.
  // The comparison is exact, so the blank has to stay.
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("[Unbenannt] - Klangora Musik für Windows 2.0 "));
  EXPECT_FALSE(ActionEnabled("Neueinfgen1"));
  EXPECT_EQ(CheckedLayouts(), std::vector<int>{1});
  EXPECT_TRUE(Checked("Statuszeile1"));
  EXPECT_FALSE(Checked("Farbe1"));
  EXPECT_TRUE(Checked("Interpretbernehmen1"));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ProfileWindowTest, ProfileNamingMissingFilesNamesTheFileAndOpensNoDatabase) {
  // An empty database line (what a quit without a database writes) opens none, without a box.
  struct Case {
    std::string mus;
    std::vector<QString> errors;
  };
  // For the missing database the message names the .TAG file, not the .MUS path that stands in the
  // profile. The empty path expects no message.
  for (const Case& c : {Case{Path("weg.MUS"), {QString::fromStdString("Datei nicht gefunden\n" + Path("weg.TAG"))}},
                        Case{std::string(), {}}}) {
    SCOPED_TRACE(c.mus);
    platform.Clear();
    // Position 3 has no card to refer to in either case; the counter check below expects "1/1" all
    // the same.
    WriteProfileLines({kHeading, c.mus, "3", "1", "1", "0", "1"});
    Restart();
    EXPECT_EQ(platform.Errors(), c.errors);
    EXPECT_TRUE(platform.shown.size() == c.errors.size());
    EXPECT_FALSE(platform.busy);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("[Unbenannt] - Klangora Musik f\u00fcr Windows 2.0 "));
    EXPECT_TRUE(form->card_file().Database.mus.empty());
    EXPECT_FALSE(ActionEnabled("nachTitelsuchen1"));
    EXPECT_FALSE(ActionEnabled("Info1"));
    EXPECT_FALSE(ButtonEnabled("BitBtn9"));
    EXPECT_TRUE(ActionEnabled("Auswhlen1"));
    for (std::size_t i = 0; i < kCardFieldCount; ++i) EXPECT_TRUE(form->FieldText(static_cast<CardField>(i)).isEmpty());
    EXPECT_EQ(Counter(), QStringLiteral("1/1"));
  }
  // "&Beenden" writes an empty database line.
  Quit(true);
  // The window still comes from the last case, whose profile said position 3. With no database
  // open, 0 is written instead, while the other settings go back as they were read.
  EXPECT_EQ(ReadFileText(kProfileFileName), std::string(kHeading) + "\r\n\r\n0\r\n1\r\n1\r\n0\r\n1\r\n");
  // The user opens a database.
  BuildDatabase(Path("da.MUS"), Cards(2));
  // A failed restore must not block the window: opening a database by hand afterwards works and
  // shows its first card.
  Open(Path("da.MUS"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Karte 00"));
}

TEST_F(ProfileWindowTest, QuitAnsweredNeinWritesNothing) {
  BuildDatabase(Path("a.MUS"), Cards(2));
  Open(Path("a.MUS"));
  form->show();
  Quit(false);
  EXPECT_FALSE(std::filesystem::exists(kProfileFileName));
  EXPECT_TRUE(form->isVisible());
  // The label would show this text once writing had begun, so it is a second sign, besides the
  // absent file, that "Nein" stops the command early.
  EXPECT_NE(form->Label9->text(), QStringLiteral("Profildatei wird angelegt..."));
}

TEST_F(ProfileWindowTest, QuitWithoutADatabaseWritesAnEmptyDatabaseLine) {
  Start();
  Quit(true);
  // These are the starting values: layout 1, status line on, colour scheme off, carry-over on.
  EXPECT_EQ(ReadFileText(kProfileFileName), std::string(kHeading) + "\r\n\r\n0\r\n1\r\n1\r\n0\r\n1\r\n");
}

TEST_F(ProfileWindowTest, QuitKeepsTheOldProfileWhenWritingFails) {
  // Position 5 and layout 2 differ from what this window holds, as it never ran Start and so never
  // read the file. Overwriting the profile would therefore change its text.
  WriteProfileLines({kHeading, "", "5", "2", "1", "0", "1"});
  const std::string before = ReadFileText(kProfileFileName);
  form->show();
  InjectWriteFault(1, 101);
  Quit(true);
  InjectWriteFault(0, 0);
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromUtf8("Kapazität des Datenträgers erschöpft")}));
  EXPECT_FALSE(platform.busy);
  // A failed write also cancels the quit, so the user can deal with the message and try again.
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ReadFileText(kProfileFileName), before);
}

TEST_F(ProfileWindowTest, FirstActivationRunsTheRestoreOnce) {
  BuildDatabase(Path("a.MUS"), Cards(3));
  WriteProfileLines({kHeading, Path("a.MUS"), "2", "1", "1", "0", "1"});
  WriteFileText("spezi.txt", "Bewertungen\r\ngut\r\n");
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Polls the counter, because the restore may run from the event loop some time after the window
  // became active.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Counter() == QStringLiteral("3/3"); }, 2000));
  // Another activation does not load again.
  form->Edit1->setText(QStringLiteral("unverändert"));
  // Another window has to take the activation away first; activating a window that is already
  // active would send no new event.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Gives a wrongly queued second restore the chance to run before the checks look for its traces.
  QApplication::processEvents();
  EXPECT_EQ(form->ComboBox2->count(), 1);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("unverändert"));
  EXPECT_TRUE(platform.shown.empty());
}

// Keeps a window from learning that it became active, as without a window manager or with
// focus-stealing prevention, where the main window is shown but never activated.
class NoActivation : public QObject {
 protected:
  // Returning true swallows the event before the window sees it. Other events pass, so showing and
  // painting work as usual.
  bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
};

TEST_F(ProfileWindowTest, RestoreRunsOnceRightAfterTheFirstShowEvenWithoutActivation) {
  BuildDatabase(Path("a.MUS"), Cards(3));
  WriteProfileLines({kHeading, Path("a.MUS"), "2", "1", "1", "0", "1"});
  NoActivation never_active;
  form->installEventFilter(&never_active);
  form->show();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Counter() == QStringLiteral("3/3"); }, 2000));
  // Showing it again, or activating it, does not restore again.
  form->removeEventFilter(&never_active);
  form->Edit1->setText(QString::fromUtf8("unverändert"));
  // Hiding and showing produces a second show event, and with the filter gone the activation below
  // reaches the window as well. Both possible triggers of the restore are thus tried again.
  form->hide();
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QApplication::processEvents();
  EXPECT_EQ(form->Edit1->text(), QString::fromUtf8("unverändert"));
  EXPECT_TRUE(platform.shown.empty());
}

// ---- The switches of "&Einstellungen" ----

TEST_F(ProfileWindowTest, StatusLineHidesOnlyTheHintLabel) {
  Trigger("Statuszeile1");
  EXPECT_FALSE(Checked("Statuszeile1"));
  // isHidden() reports the label's own setting. isVisible() would be false for every child here,
  // because the main window itself is not shown in this test.
  EXPECT_TRUE(form->Label9->isHidden());
  EXPECT_FALSE(form->Label10->isHidden());
  Trigger("Statuszeile1");
  EXPECT_TRUE(Checked("Statuszeile1"));
  EXPECT_FALSE(form->Label9->isHidden());
}

TEST_F(ProfileWindowTest, ColourSchemeColoursTheFieldsAndTheWindowOnly) {
  const QColor aqua(0, 255, 255);
  const QColor orange(255, 128, 0);
  // In Qt, children inherit palette colours from their parent, so colouring the window would reach
  // these widgets too. They are listed to prove that they keep their own background.
  const std::vector<QWidget*> keep = {form->Label9, form->Label10, form->TabbedNotebook1->tabBar(),
                                      form->StringGrid1, form->menuBar()};
  auto window_colours = [&] {
    std::vector<QColor> c;
    for (QWidget* w : keep) c.push_back(w->palette().color(QPalette::Window));
    return c;
  };
  // The colour group is a parameter because Qt keeps separate colours for active and disabled
  // widgets, and setting one leaves the other alone.
  auto field_colours = [&](QPalette::ColorGroup group) {
    std::vector<QColor> c;
    for (QWidget* w : form->CardFieldControls()) c.push_back(w->palette().color(group, QPalette::Base));
    return c;
  };
  const std::vector<QColor> kept = window_colours();
  const std::vector<QColor> fields = field_colours(QPalette::Active);
  const std::vector<QColor> disabled_fields = field_colours(QPalette::Disabled);
  const QColor form_colour = form->palette().color(QPalette::Window);
  // If the normal window colour happened to be this orange, the test could not tell the scheme
  // from its absence, so it stops here.
  ASSERT_NE(form_colour, orange);
  EXPECT_EQ(form_colour, QApplication::palette(form.get()).color(QPalette::Window));
  EXPECT_EQ(fields[0], QApplication::palette(form->Edit1).color(QPalette::Base));

  Trigger("Farbe1");
  EXPECT_TRUE(Checked("Farbe1"));
  // The fields are disabled outside card entry; they show the colour there too.
  EXPECT_EQ(field_colours(QPalette::Active), std::vector<QColor>(9, aqua));
  EXPECT_EQ(field_colours(QPalette::Disabled), std::vector<QColor>(9, aqua));
  EXPECT_EQ(form->palette().color(QPalette::Window), orange);
  EXPECT_EQ(window_colours(), kept);
  // The palette alone is not enough: without filling its own background the label would let the
  // orange window show through.
  EXPECT_TRUE(form->Label9->autoFillBackground());
  EXPECT_EQ(form->track_list().BtnBottomDlg2()->palette().color(QPalette::Window), form_colour);  // dialogs keep theirs

  Trigger("Farbe1");
  EXPECT_FALSE(Checked("Farbe1"));
  EXPECT_EQ(form->palette().color(QPalette::Window), form_colour);
  // Switching off has to give back the colours recorded before the first click, in both groups,
  // not merely something other than aqua.
  EXPECT_EQ(field_colours(QPalette::Active), fields);
  EXPECT_EQ(field_colours(QPalette::Disabled), disabled_fields);
  EXPECT_EQ(window_colours(), kept);
}

TEST_F(ProfileWindowTest, ListLayoutItemsCheckExactlyOne) {
  struct Step {
    int click;
    int layout;
  };
  // The repeated 2 matters: clicking the item that is already checked must not uncheck it and
  // leave no layout chosen.
  const Step steps[] = {{3, 3}, {2, 2}, {2, 2}, {1, 1}, {3, 3}, {1, 1}};
  EXPECT_EQ(form->ListLayout(), 1);
  for (const Step& s : steps) {
    Trigger(kLayoutItems[s.click - 1]);
    EXPECT_EQ(CheckedLayouts(), std::vector<int>{s.layout}) << s.click;
    EXPECT_EQ(form->ListLayout(), s.layout) << s.click;
  }
  // An out-of-range number set from code ends at layout 3, the same rule as for the profile line.
  form->settings().SetListLayout(7);
  EXPECT_EQ(CheckedLayouts(), std::vector<int>{3});
}

TEST_F(ProfileWindowTest, CarryOverToggles) {
  Trigger("Interpretbernehmen1");
  EXPECT_FALSE(Checked("Interpretbernehmen1"));
  Trigger("Interpretbernehmen1");
  EXPECT_TRUE(Checked("Interpretbernehmen1"));
  form->settings().Interpretbernehmen1Click();  // the handler toggles by itself as well
  EXPECT_FALSE(Checked("Interpretbernehmen1"));
}

}  // namespace
}  // namespace musik::testing
