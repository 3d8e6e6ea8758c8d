// Window test of F1 in the dialogs: it opens the topic of the dialog's "Hilfe" button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

using DialogHelpKeyTest = FormTest;

// Finds the button by its exact caption, access-key ampersand included. A dialog without one gives
// nullptr, which the test takes as the sign to skip it.
QPushButton* HelpButtonOf(QDialog& dialog) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("&Hilfe")) return b;
  }
  return nullptr;
}

TEST_F(DialogHelpKeyTest, F1OpensTheTopicOfTheHelpButtonInEveryDialogThatHasOne) {
  BuildEveryDialog();
  QStringList dialogs;
  for (QDialog* dialog : form->findChildren<QDialog*>()) {
    QPushButton* help = HelpButtonOf(*dialog);
    if (help == nullptr) continue;
    SCOPED_TRACE(dialog->objectName().toStdString());
    dialogs << dialog->objectName();
    dialog->show();
    dialog->activateWindow();
    // The offscreen platform activates a window through a queued event.
    for (int tries = 0; tries < 100 && QApplication::activeWindow() != dialog; ++tries) QTest::qWait(10);
    ASSERT_EQ(QApplication::activeWindow(), dialog);
    platform.help_calls.clear();
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the widget that has the focus, as a real press would, so F1 must work from
    // there and not just on the dialog itself.
    QTest::keyClick(focus != nullptr ? focus : dialog, Qt::Key_F1);
    ASSERT_EQ(platform.help_calls.size(), 1u) << "F1 opened no help";
    help->click();
    ASSERT_EQ(platform.help_calls.size(), 2u);
    EXPECT_EQ(platform.help_calls[0], platform.help_calls[1]);
    dialog->hide();
  }
  // Sorted because findChildren follows the object tree. The fixed list guards the loop: a dialog
  // that lost its button would be skipped without a failure and show up just here as a missing
  // name.
  dialogs.sort();
  EXPECT_EQ(dialogs, (QStringList{"BtnBottomDlg1", "BtnBottomDlg2", "BtnBottomDlg4", "BtnBottomDlg5", "BtnBottomDlg6",
                                  "Form2", "ImportDialog"}));
  EXPECT_TRUE(platform.Errors().empty());
}

}  // namespace
}  // namespace musik::testing
