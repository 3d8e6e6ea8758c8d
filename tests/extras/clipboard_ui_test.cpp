/*
 * Drives the cut, copy and paste buttons of the real form against the application's clipboard.
 * SetUp opens a database with one card, switches editing on and puts a known text on the
 * clipboard; a test then focuses a field, sets a selection or caret, clicks a button and compares
 * field, clipboard and notices. The form window has to be active before that, because the buttons
 * act on the edit field that had the focus last.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

const QString kCutNotice = QStringLiteral("Hinweis: Daten wurden in Zwischenablage ausgeschnitten.");
const QString kCopyNotice = QStringLiteral("Hinweis: Markierte Daten wurden kopiert.");

class ClipboardTest : public FormTest {
 protected:
  // The order matters: the card is complete on disk before Open reads it, and BitBtn6 is checked
  // while it is still disabled, before editing is switched on.
  void SetUp() override {
    FormTest::SetUp();
    const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0, {}, 0, "Tonhaus"}});
    // The remark is not among the values given to BuildDatabase, so the card is read back, changed
    // and written again.
    CardRecord card = ReadCard(db, 0);
    card[CardField::Bemerkung] = "verliehen";
    WriteCard(db, 0, card, false);
    Open(Path("a.MUS"));
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_FALSE(ButtonEnabled("BitBtn6"));  // only during card entry
    Trigger("Editierungsichern1");
    // A known start value lets a test tell an untouched clipboard from an overwritten one.
    QApplication::clipboard()->setText(QStringLiteral("alt"));
  }

  void FocusOn(QWidget* w) {
    w->setFocus();
    // Lets pending focus events reach the form before the next click.
    QApplication::processEvents();
  }
};

TEST_F(ClipboardTest, CutTakesTheSelectionOfTheLastFieldOnly) {
  FocusOn(form->Edit2);
  // Selects "Ton" of "Tonhaus", so "haus" must remain.
  form->Edit2->setSelection(0, 3);
  Click("BitBtn6");
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("haus"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ton"));
  EXPECT_EQ(platform.shown, std::vector<QString>{kCutNotice});
}

TEST_F(ClipboardTest, CopyWithoutSelectionKeepsTheClipboardAndStillGivesTheNotice) {
  FocusOn(form->Edit1);
  form->Edit1->deselect();
  Click("BitBtn7");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alt"));
  // Three letters from index 2 of "Adagio" are "agi".
  form->Edit1->setSelection(2, 3);
  Click("BitBtn7");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("agi"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
  // Two clicks give two notices, though the first copied nothing.
  EXPECT_EQ(platform.shown, (std::vector<QString>{kCopyNotice, kCopyNotice}));
}

TEST_F(ClipboardTest, PasteGoesIntoTheMemoAtTheCaret) {
  FocusOn(form->Memo1);
  QTextCursor cursor = form->Memo1->textCursor();
  // The caret stands between "ver" and "liehen".
  cursor.setPosition(3);
  form->Memo1->setTextCursor(cursor);
  QApplication::clipboard()->setText(QStringLiteral("XY"));
  Click("BitBtn8");
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("verXYliehen"));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(ClipboardTest, AfterAComboBoxTheButtonsActOnTheLastEditField) {
  FocusOn(form->Edit2);
  form->Edit2->setCursorPosition(3);
  FocusOn(form->ComboBox1);
  form->ComboBox1->setEditText(QStringLiteral("Jazz"));
  QApplication::clipboard()->setText(QStringLiteral("-"));
  // The combo box had the focus last, yet the paste lands in Edit2 at caret 3, behind "Ton".
  Click("BitBtn8");
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Ton-haus"));
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("Jazz"));
}

TEST_F(ClipboardTest, PasteKeepsTheFieldsMaximumLength) {
  FocusOn(form->Edit1);
  form->Edit1->setText(QString(48, QChar('T')));
  QApplication::clipboard()->setText(QStringLiteral("12345"));
  Click("BitBtn8");
  // The field holds 50 characters: 48 are there, so only "12" of the five pasted ones fits.
  EXPECT_EQ(form->Edit1->text(), QString(48, QChar('T')) + QStringLiteral("12"));
}

}  // namespace
}  // namespace musik::testing
