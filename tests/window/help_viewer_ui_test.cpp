// Window tests of the help window while a modal dialog runs: it must take keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include "window/platform_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

QWidget* VisibleHelpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("HelpWindow") && w->isVisible()) return w;
  }
  return nullptr;
}

// Keys and clicks go in through the window system, where Qt drops what a modal dialog blocks.
TEST(HelpWindowBehindADialogTest, ScrollsAndClosesWhileTheDialogThatAskedForItIsOpen) {
  QtPlatform platform;
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Listenanzeige"));
  auto* help_button = new QPushButton(QStringLiteral("&Hilfe"), &dialog);
  QObject::connect(help_button, &QPushButton::clicked, &dialog,
                   [&] { platform.ShowHelp(&dialog, QStringLiteral("musik.hlp"), 0); });
  help_button->setFocus();
  // The help window was opened from the main window before the dialog came up.
  platform.ShowHelp(nullptr, QStringLiteral("musik.hlp"), 300);
  bool checked = false;
  WhenModal([&](QWidget* modal) {
    help_button->click();
    QWidget* help = VisibleHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Hilfe - Klangora Musik"));
    EXPECT_EQ(help->windowModality(), Qt::NonModal);
    EXPECT_EQ(help->parentWidget(), nullptr);
    auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    auto* close_button = help->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(close_button, nullptr);

    EXPECT_EQ(browser->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
    QScrollBar* bar = browser->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the contents page is longer than the window";
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0) << "the help window took no key";

    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      close_button->mapTo(help, close_button->rect().center()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VisibleHelpWindow(), nullptr) << "the help window took no click";
    // The dialog is still open and can be left as usual.
    EXPECT_TRUE(modal->isVisible());
    checked = true;
    modal->close();
  });
  dialog.exec();
  EXPECT_TRUE(checked);
  if (QWidget* help = VisibleHelpWindow()) help->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace musik::testing
