/*
 * Exercises the Qt implementation of the platform interface with real widgets: message boxes, the
 * override cursor and the progress dialog. A message box holds up its caller until it is closed,
 * so the tests that open one first hand WhenModal a callback that ends the box with a key press.
 * What the callbacks read is captured by reference and compared once the blocking call has
 * returned. The cursor and progress tests need no callback and check the state directly after each
 * call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "window/platform_ui.h"
#include "window/progress_dialog_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

// The real message boxes: the captions, Ja as the default button and Escape as Nein.
TEST(QtPlatformTest, QuestionBoxAnswersJaOnEnterAndNeinOnEscape) {
  QtPlatform platform;
  QString caption;
  QStringList buttons;
  WhenModal([&](QWidget* modal) {
    caption = modal->windowTitle();
    for (QPushButton* b : modal->findChildren<QPushButton*>()) buttons << b->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  EXPECT_TRUE(platform.AskQuestion(nullptr, QStringLiteral("Weiter suchen?")));
  EXPECT_EQ(caption, QStringLiteral("Frage?"));
  // Sorted because findChildren follows the object tree, whose order need not match the expected
  // list.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein"}));

  WhenModal([](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
  EXPECT_FALSE(platform.AskQuestion(nullptr, QStringLiteral("Weiter suchen?")));
}

TEST(QtPlatformTest, NoticeAndErrorBoxes) {
  QtPlatform platform;
  QString caption;
  QString text;
  auto read_and_close = [&](QWidget* modal) {
    caption = modal->windowTitle();
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    // The caption picks the expected icon, so one callback serves both boxes: "Hinweis!" wants
    // Information, any other caption Critical.
    EXPECT_EQ(box->icon(), caption == QStringLiteral("Hinweis!") ? QMessageBox::Information : QMessageBox::Critical);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  WhenModal(read_and_close);
  platform.ShowNotice(nullptr, QStringLiteral("Letzten Eintrag erreicht."));
  EXPECT_EQ(caption, QStringLiteral("Hinweis!"));
  EXPECT_EQ(text, QStringLiteral("Letzten Eintrag erreicht."));
  WhenModal(read_and_close);
  platform.ShowError(nullptr, QStringLiteral("Datei nicht gefunden"));
  EXPECT_EQ(text, QStringLiteral("Datei nicht gefunden"));
}

TEST(QtPlatformTest, BusyCursorIsSetOnceAndRestored) {
  QtPlatform platform;
  platform.SetBusyCursor(true);
  // Qt stacks override cursors, so if this second call pushed another one, the single restore
  // below would still leave a wait cursor set.
  platform.SetBusyCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  platform.SetBusyCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The progress of a long command: the card in German digits, modal, after half a second, and
// "Abbrechen" only where the command may be stopped.
TEST(QtPlatformTest, ProgressDialogCountsInGermanAndStopsOnlyWhereItMay) {
  // The first argument counts from zero and the total does not: 12344 is shown as card 12.345,
  // 200000 as 200.000.
  EXPECT_EQ(ProgressDialog::Text(12344, 200000), QStringLiteral("Karte 12.345 von 200.000"));
  for (const bool can_cancel : {true, false}) {
    ProgressDialog progress(nullptr, QStringLiteral("Ausdrucken"), can_cancel);
    QProgressDialog& dialog = progress.dialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ausdrucken"));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog.minimumDuration(), 500);
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), can_cancel ? 1 : 0) << can_cancel;
    if (can_cancel) {
      EXPECT_EQ(buttons[0]->text(), QStringLiteral("Abbrechen"));
    }
    EXPECT_TRUE(progress.Step(0, 10));
    dialog.cancel();  // as "Abbrechen" or the window's close does
    // Step returns whether the command goes on: after the cancel it is false with can_cancel and
    // still true without it.
    EXPECT_EQ(progress.Step(1, 10), !can_cancel) << can_cancel;
  }
}

}  // namespace
}  // namespace musik::testing
