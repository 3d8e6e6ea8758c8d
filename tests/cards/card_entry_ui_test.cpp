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
#include <QTest>

#include "cards/track_list_commands_ui.h"
#include "settings/settings_commands_ui.h"
#include "store/card_database.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

class CardEntryTest : public FormTest {
 protected:
  void NameDatabase(const std::string& base) {
    // The name must be queued before the action is triggered, because the action runs at once and
    // takes its answer from this queue. It has no extension: "neu" leads to neu.MUS, neu.DAT,
    // neu.IDX and neu.TAG.
    platform.file_names.push_back(QString::fromStdString(Path(base)));
    Trigger("NeueDateianlegen1");
  }

  // Enters a new card with the given fields and saves it with OK.
  void EnterCard(const QString& titel, const QString& herausgeber = QString()) {
    // Starts from the card on screen, so a database must be open or named by now. The helper
    // checks nothing itself: if the save fails, the form is still in entry when it returns.
    Click("BitBtn9");
    form->Edit1->setText(titel);
    form->Edit2->setText(herausgeber);
    Click("BitBtn1");
  }

  // Every menu item that is not a separator, a menu title or a submenu.
  std::vector<QAction*> Items() const {
    std::vector<QAction*> items;
    // findChildren searches the whole object tree, so it also returns actions without an object
    // name. Those are dropped because the callers look items up by name.
    for (QAction* a : form->findChildren<QAction*>()) {
      if (!a->isSeparator() && !a->objectName().isEmpty() && a->menu() == nullptr) items.push_back(a);
    }
    return items;
  }
};

// Lists the menu items that must stay enabled during entry. Every other name is expected to be
// disabled, so a new menu item that stays usable during entry has to be added here.
bool InEntryAllowed(const QString& name) {
  static const QStringList allowed = {"Player1", "MatchCodeTitelUntertitel1", "TitelUntertitelAutor1",
                                      "TitelAutorSachgebiet1", "Statuszeile1", "Farbe1", "Interpretbernehmen1",
                                      "Druckereinstellen1", "Inhalt1", "Hilfeverwenden1", "ber1",
                                      "CDeinlesen1"};
  return allowed.contains(name);
}

TEST_F(CardEntryTest, OnlyTheFieldsOkAbortClipboardAndThreeMenusDuringEntry) {
  BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Blues", 1}});
  Open(Path("a.MUS"));
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Both ways into entry run on the same form. The abort at the end of the first pass must bring
  // back the stored card, or the edit pass would start from the wrong state.
  for (bool new_card : {true, false}) {
    if (new_card) {
      Trigger("Neueinfgen1");
    } else {
      Trigger("Editierungsichern1");
    }
    // Mode is 1 while a new card is entered and 2 while a stored one is edited.
    EXPECT_EQ(static_cast<int>(form->card_file().Mode), new_card ? 1 : 2);
    for (QAction* a : Items()) {
      // Comparing for equality catches both mistakes: an item wrongly left enabled and one wrongly
      // disabled.
      EXPECT_EQ(a->isEnabled(), InEntryAllowed(a->objectName())) << a->objectName().toStdString();
    }
    for (const char* b : {"BitBtn6", "BitBtn7", "BitBtn8"}) EXPECT_TRUE(ButtonEnabled(b)) << b;
    for (const char* b : {"BitBtn3", "BitBtn4", "BitBtn9", "BitBtn10", "BitBtn11", "BitBtn12", "BitBtn13", "BitBtn14"}) {
      EXPECT_FALSE(ButtonEnabled(b)) << b;
    }
    EXPECT_TRUE(form->BitBtn1->isVisible());
    EXPECT_TRUE(form->BitBtn2->isVisible());
    for (QWidget* w : form->CardFieldControls()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // QApplication::focusWidget() is null unless the application has the active window, which is
    // why the test waits for activation first.
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    // A new card starts with a blank title, while an edit starts with the fields of the current
    // card.
    EXPECT_EQ(form->Edit1->text(), new_card ? QString() : QStringLiteral("Adagio"));
    Click("BitBtn2");
    EXPECT_FALSE(form->BitBtn1->isVisible());
    for (QWidget* w : form->CardFieldControls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (const char* b : {"BitBtn6", "BitBtn7", "BitBtn8"}) EXPECT_FALSE(ButtonEnabled(b)) << b;
    for (const char* a : {"Auswhlen1", "NeueDateianlegen1", "Verzeichnis1", "Lschen1", "Kalender1", "Beenden1",
                          "Titelverzeichnis1", "Bemerkung1", "Titel1", "Autor1", "Sachgebiet1", "Neueinfgen1"}) {
      EXPECT_TRUE(ActionEnabled(a)) << a;
    }
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));  // the stored card again
    EXPECT_EQ(Counter(), QStringLiteral("1/2"));
  }
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(CardEntryTest, FirstCardCreatesTheFourFiles) {
  NameDatabase("neu");
  EnterCard(QStringLiteral("Sommerlieder"), QStringLiteral("Tonhaus"));
  EXPECT_TRUE(platform.shown.empty());
  const std::vector<uint8_t> mus = ReadBytes(Path("neu.MUS"));
  ASSERT_EQ(mus.size(), 388u);
  EXPECT_EQ(mus[0], 0);
  // The title is stored as a length byte and 50 bytes of text. It starts at offset 2 with length
  // 12 for "Sommerlieder", so the next field has its length byte at 2 + 1 + 50 = 53, here 7 for
  // "Tonhaus".
  EXPECT_EQ(mus[2], 12);
  EXPECT_EQ(mus[53], 7);
  EXPECT_EQ(std::string(mus.begin() + 54, mus.begin() + 61), "Tonhaus");
  const std::vector<uint8_t> dat = ReadBytes(Path("neu.DAT"));
  ASSERT_EQ(dat.size(), 5802u);
  EXPECT_EQ(dat[0], 0);
  EXPECT_EQ(dat[1], 0);
  const std::vector<uint8_t> idx = ReadBytes(Path("neu.IDX"));
  ASSERT_EQ(idx.size(), 55u);
  EXPECT_EQ(std::string(idx.begin() + 1, idx.begin() + 13), "Sommerlieder");
  // An index entry is 55 bytes: a length byte, 50 bytes for the key and, from offset 51, a
  // four-byte record number, which is 0 for the first card.
  EXPECT_EQ(std::vector<uint8_t>(idx.begin() + 51, idx.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
  // The .TAG file holds the last index position, not the number of cards, so four zero bytes mean
  // one card.
  EXPECT_EQ(ReadBytes(Path("neu.TAG")), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Counter(), QStringLiteral("1/1"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Sommerlieder"));
  for (const char* b : {"BitBtn6", "BitBtn7", "BitBtn8"}) EXPECT_FALSE(ButtonEnabled(b)) << b;
  EXPECT_FALSE(form->ComboBox2->isEnabled());
}

TEST_F(CardEntryTest, NewCardTakesItsPlaceInTitleOrder) {
  // The card on screen at the start is marked and has a track, so a mark or track carried over to
  // the new card would show up below.
  BuildDatabase(Path("a.MUS"), {{"Adagio", 0, {{"t", "p", "1:00"}}, 1}, {"Zauberfl\xF6te", 1}});
  Open(Path("a.MUS"));
  ASSERT_TRUE(form->CheckBox1->isChecked());
  EnterCard(QStringLiteral("Blues"));
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  // CurrentPosition counts from 0 and the counter from 1, so the second of three cards is position
  // 1 and "2/3".
  EXPECT_EQ(form->card_file().CurrentPosition, 1);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  EXPECT_FALSE(form->CheckBox1->isChecked());  // unmarked and without tracks
  EXPECT_EQ(form->track_list().GridRowCount(), 2);
  EXPECT_EQ(form->Edit2->text(), QString());

  EnterCard(QStringLiteral("adagio"));  // lower case sorts after every capital
  EXPECT_EQ(Counter(), QStringLiteral("4/4"));
  const CardDatabase db = DatabasePathsFor(Path("a.MUS"));
  EXPECT_EQ(ReadIndexEntry(db, 0).key, "Adagio");
  EXPECT_EQ(ReadIndexEntry(db, 1).key, "Blues");
  EXPECT_EQ(ReadIndexEntry(db, 2).key, "Zauberfl\xF6te");
  EXPECT_EQ(ReadIndexEntry(db, 3).key, "adagio");
}

TEST_F(CardEntryTest, EmptyTitleShowsTheNoticeAndKeepsTheInput) {
  NameDatabase("neu");
  Click("BitBtn9");
  form->Edit2->setText(QString::fromUtf8("Tonhaus"));
  form->Memo1->setPlainText(QStringLiteral("Notiz"));
  Click("BitBtn1");
  EXPECT_EQ(platform.Notices(),
            (std::vector<QString>{QString::fromUtf8("Der Titel der CD/MC/LP muß angegeben werden, da sonst eine "
                                                    "Sicherung des Datensatzes nicht möglich ist.")}));
  // The form is never shown in this test, so isVisible() would be false for every child.
  // isVisibleTo() tells whether the button would be visible if the form were.
  EXPECT_TRUE(form->BitBtn1->isVisibleTo(form.get()));
  EXPECT_TRUE(form->Edit1->isEnabled());
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Tonhaus"));
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Notiz"));
  // The title is checked before anything is written, so not even an empty file is created.
  EXPECT_FALSE(std::filesystem::exists(Path("neu.MUS")));
}

TEST_F(CardEntryTest, FieldsAreLimitedWhileTypingAndCutWhenStored) {
  NameDatabase("neu");
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Click("BitBtn9");
  // Key presses go through the input limits of the widgets: 60 typed characters leave 50 in the
  // title, and 30 leave 25 in the combo box.
  QTest::keyClicks(form->Edit1, QString(60, QChar('T')));
  QTest::keyClicks(form->ComboBox1->lineEdit(), QString(30, QChar('k')));
  EXPECT_EQ(form->Edit1->text().size(), 50);
  EXPECT_EQ(form->ComboBox1->currentText().size(), 25);
  form->Edit3->setText(QStringLiteral("19901"));
  form->Edit4->setText(QStringLiteral("Langspielplatte"));
  // QPlainTextEdit has no maximum length property, so the cut to 200 is checked on the stored
  // card.
  form->Memo1->setPlainText(QString(250, QChar('b')));
  QTest::keyClick(form->Edit3, Qt::Key_Return);  // Enter in a field saves
  EXPECT_FALSE(form->BitBtn1->isVisible());
  const CardRecord card = ReadCard(DatabasePathsFor(Path("neu.MUS")), 0);
  EXPECT_EQ(card[CardField::Titel], std::string(50, 'T'));
  EXPECT_EQ(card[CardField::Klassifizierung], std::string(25, 'k'));
  EXPECT_EQ(card[CardField::Jahr], "1990");
  EXPECT_EQ(card[CardField::Art], "Langspi");
  EXPECT_EQ(card[CardField::Bemerkung], std::string(200, 'b'));
  // After the save the field shows the year as stored, "1990", not the "19901" that was put in.
  EXPECT_EQ(form->Edit3->text(), QStringLiteral("1990"));
}

TEST_F(CardEntryTest, ACharacterOutsideTheCodePageIsStoredAsOneQuestionMark) {
  // U+1F3B8 (guitar) lies beyond U+FFFF: one character, one "?"; Œ and € have bytes of their own.
  NameDatabase("neu");
  EnterCard(QString::fromUtf8("Rock \U0001F3B8 \u0152\u20AC"), QString::fromUtf8("\U0001F3B8\U0001F3B8x"));
  const CardDatabase db = DatabasePathsFor(Path("neu.MUS"));
  const CardRecord card = ReadCard(db, 0);
  EXPECT_EQ(card[CardField::Titel], "Rock ? \x8C\x80");
  EXPECT_EQ(card[CardField::Herausgeber], "??x");
  EXPECT_EQ(ReadIndexEntry(db, 0).key, "Rock ? \x8C\x80");
  // The question mark appears on screen too, since the form shows the stored text after the save.
  EXPECT_EQ(form->Edit1->text(), QString::fromUtf8("Rock ? \u0152\u20AC"));
}

TEST_F(CardEntryTest, TypedTextInTheComboBoxesIsStoredAsTyped) {
  // The choices are suggestions: a typed prefix of a choice, or a choice in other letter case,
  // is stored as typed, whether the field is left by Tab or the card saved by Enter.
  WriteFileText("klassi.txt", "Klassifizierungen\r\nVolksmusik\r\nJazz\r\nKlassik\r\n");
  WriteFileText("spezi.txt", "Bewertungen\r\nsehr gut\r\ngut\r\n");
  // Both text files have to be written before this call, so that the choices are there when typing
  // starts.
  form->Run([this] { form->settings().FormActivate(); });
  NameDatabase("neu");
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  struct Case {
    const char* klassifizierung;
    const char* bewertung;
  };
  // An editable QComboBox comes with a completer that ignores letter case. It could turn "Volks"
  // into "Volksmusik" or "jazz" into "Jazz". The cases cover a prefix, another letter case, both
  // at once and an exact match.
  const Case cases[] = {{"Volks", "sehr"}, {"jazz", "Gut"}, {"kl", "g"}, {"Klassik", "gut"}};
  int record = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.klassifizierung);
    Click("BitBtn9");
    // Entry starts with the focus in Edit1, so these keys form the title, without which the card
    // could not be saved.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Karte %1").arg(record));
    form->ComboBox1->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.klassifizierung));
    // Tab makes the first combo box lose the focus, and Return in the second one saves. Each case
    // thus tests both ways of finishing the input.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(form->ComboBox2->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.bewertung));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_FALSE(form->BitBtn1->isVisible()) << "saved";
    // Each new card takes the next record number, so the four cases are stored as records 0 to 3.
    const CardRecord card = ReadCard(DatabasePathsFor(Path("neu.MUS")), record++);
    EXPECT_EQ(card[CardField::Klassifizierung], c.klassifizierung);
    EXPECT_EQ(card[CardField::Bewertung], c.bewertung);
  }
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(CardEntryTest, EnterInTheMemoIsALineBreakStoredAsCrLf) {
  NameDatabase("neu");
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Titel"));
  form->Memo1->setFocus();
  QTest::keyClicks(form->Memo1, QStringLiteral("verliehen"));
  // In the one-line fields Return saves the card; in the memo it has to reach the editor as a line
  // break.
  QTest::keyClick(form->Memo1, Qt::Key_Return);
  QTest::keyClicks(form->Memo1, QStringLiteral("an Peter"));
  EXPECT_TRUE(form->BitBtn1->isVisible());  // still in entry
  Click("BitBtn1");
  const CardRecord card = ReadCard(DatabasePathsFor(Path("neu.MUS")), 0);
  // The line break is one character in the editor but two bytes in the file, so the text takes 9 +
  // 2 + 8 = 19 bytes. Loading turns it back into "\n".
  EXPECT_EQ(card[CardField::Bemerkung], "verliehen\r\nan Peter");
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("verliehen\nan Peter"));
}

TEST_F(CardEntryTest, EditingRewritesTheCardInPlaceAndKeepsKeyPositionAndMark) {
  // "Adagio" is at index position 0 but in record 3, so code that confuses the two numbers would
  // change the wrong card.
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 3, {{"t", "p", "1:00"}}, 1}, {"Blues", 0}});
  Open(db.mus);
  const std::vector<uint8_t> idx_before = ReadBytes(db.idx);
  Trigger("Editierungsichern1");
  form->Edit1->setText(QStringLiteral("Zugabe"));
  form->ComboBox2->setEditText(QStringLiteral("sehr gut"));
  Click("BitBtn1");
  // An edit leaves the index alone. The key stays "Adagio" although the title is now "Zugabe", and
  // the card keeps its place before "Blues".
  EXPECT_EQ(ReadBytes(db.idx), idx_before);
  EXPECT_EQ(ReadIndexEntry(db, 0).key, "Adagio");
  const CardRecord card = ReadCard(db, 3);
  EXPECT_EQ(card[CardField::Titel], "Zugabe");
  EXPECT_EQ(card[CardField::Bewertung], "sehr gut");
  EXPECT_EQ(card.marked, 1);
  EXPECT_EQ(ReadTrackList(db, 3).row_count, 1);
  EXPECT_EQ(Counter(), QStringLiteral("1/2"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Zugabe"));
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_FALSE(ButtonEnabled("BitBtn6"));
  // This card has a track row, and BitBtn7 and BitBtn8 are enabled after the save; for the cards
  // without tracks in the other tests they are disabled.
  EXPECT_TRUE(ButtonEnabled("BitBtn7"));
  EXPECT_TRUE(ButtonEnabled("BitBtn8"));
  EXPECT_FALSE(form->ComboBox2->isEnabled());
}

TEST_F(CardEntryTest, AbortingANewCardShowsTheStoredCardAgain) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Blues", 1}});
  Open(db.mus);
  // Moves to the second card first, so the abort must return to the card shown before entry and
  // not simply to the first one.
  Click("BitBtn13");
  const std::vector<uint8_t> mus_before = ReadBytes(db.mus);
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Verworfen"));
  Click("BitBtn2");
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  EXPECT_EQ(Counter(), QStringLiteral("2/2"));
  EXPECT_EQ(ReadBytes(db.mus), mus_before);
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(CardEntryTest, AFailedSaveStaysInEntryAndTheRetryWorks) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Zugabe", 1}});
  Open(db.mus);
  const std::vector<uint8_t> idx_before = ReadBytes(db.idx);
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Blues"));
  form->Edit2->setText(QStringLiteral("Tonhaus"));
  InjectWriteFault(3, kDiskFull);  // card and track list written, then the index rewrite fails
  Click("BitBtn1");
  // Switches the fault off again, so that the retry below can write.
  InjectWriteFault(0, 0);
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromUtf8("Kapazität des Datenträgers erschöpft")}));
  // The busy state must also end when the save leaves through an error.
  EXPECT_FALSE(platform.busy);
  EXPECT_TRUE(form->BitBtn1->isVisibleTo(form.get()));
  EXPECT_TRUE(form->Edit1->isEnabled());
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Tonhaus"));
  // With the index and the last position unchanged, the database still has its two cards, whatever
  // the earlier writes did.
  EXPECT_EQ(ReadBytes(db.idx), idx_before);
  EXPECT_EQ(ReadLastIndex(db), 1);
  for (const auto& f : std::filesystem::directory_iterator(dir())) {
    // No temporary file is left; the lock of the open database is there.
    const std::string name = f.path().filename().string();
    EXPECT_TRUE(name.find(".~") == std::string::npos || f.path().string() == db.idx + ".~lock") << f.path();
  }

  Click("BitBtn1");  // try again
  // The list of errors keeps growing during a test, so a size still at 1 means that the retry
  // added none.
  EXPECT_EQ(platform.Errors().size(), 1u);
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_EQ(ReadIndexEntry(db, 1).key, "Blues");
}

// A .TAG damaged below -1 after the database was opened: the save shows the error box before
// anything is written, and the entry stays for another try.
TEST_F(CardEntryTest, ANewCardOnADamagedTagShowsEndOfFileAndWritesNothing) {
  const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0}, {"Zugabe", 1}});
  Open(db.mus);
  // These bytes are -2 as a little-endian 32-bit number. They are written after Open, so the save
  // only notices the damage if it reads the file again.
  WriteBytes(db.tag, {0xFE, 0xFF, 0xFF, 0xFF});  // LastIndex -2
  std::vector<std::vector<uint8_t>> before;
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) before.push_back(ReadBytes(*path));
  EnterCard(QStringLiteral("Blues"));
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QStringLiteral("Lesen nach Dateiende (EOF)")}));
  EXPECT_FALSE(platform.busy);
  EXPECT_TRUE(form->BitBtn1->isVisibleTo(form.get()));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  std::vector<std::vector<uint8_t>> after;
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) after.push_back(ReadBytes(*path));
  // All four files are compared byte by byte, including the damaged .TAG, which must not be
  // repaired or overwritten on the way.
  EXPECT_EQ(after, before);
}

TEST_F(CardEntryTest, ANamedDatabaseWithoutFilesHasNoCardToEdit) {
  NameDatabase("leer");
  // Without files there is no card to edit, but a new one can be entered. Naming the database
  // neither reports an error nor creates a file.
  EXPECT_FALSE(ActionEnabled("Editierungsichern1"));
  EXPECT_TRUE(ActionEnabled("Neueinfgen1"));
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_FALSE(std::filesystem::exists(Path("leer.MUS")));
}

}  // namespace
}  // namespace musik::testing
