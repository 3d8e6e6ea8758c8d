#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "extras/about_box_ui.h"
#include "extras/accessories_commands_ui.h"
#include "extras/calendar_dialog_ui.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

using AccessoriesTest = FormTest;

TEST(CalendarDialogTest, ShowsTheStartMonthFromSundayWithTheStartDaySelected) {
  TBtnBottomDlg dialog(nullptr, QDate(2026, 2, 14));
  QCalendarWidget* c = dialog.Calendar1;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kalender"));
  EXPECT_EQ(c->selectedDate(), QDate(2026, 2, 14));
  EXPECT_EQ(c->firstDayOfWeek(), Qt::Sunday);
  EXPECT_EQ(c->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
  EXPECT_EQ(c->locale().language(), QLocale::German);
  EXPECT_FALSE(c->isNavigationBarVisible());
  EXPECT_EQ(c->minimumDate(), QDate(2026, 2, 1));
  EXPECT_EQ(c->maximumDate(), QDate(2026, 2, 28));

  // The keys that turn the month in a calendar stay inside the month.
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  auto* view = c->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(c->selectedDate().month(), 2);
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(c->selectedDate().month(), 2);
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(c->selectedDate(), QDate(2026, 2, 28));
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(c->selectedDate(), QDate(2026, 2, 28));
}

TEST_F(AccessoriesTest, CalendarOpensWithShiftF6AndKeepsTheUsersDay) {
  QDate first_shown;
  platform.dialogs.push_back([&](QDialog& d) {
    auto& dialog = dynamic_cast<TBtnBottomDlg&>(d);
    first_shown = dialog.Calendar1->selectedDate();
    EXPECT_EQ(first_shown.month(), dialog.Calendar1->minimumDate().month());
    dialog.Calendar1->setSelectedDate(dialog.Calendar1->minimumDate());
    dialog.OKBtn->click();
    return dialog.result();
  });
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_F6, Qt::ShiftModifier);
  ASSERT_TRUE(platform.dialogs.empty());

  QDate second_shown;
  platform.dialogs.push_back([&](QDialog& d) {
    second_shown = dynamic_cast<TBtnBottomDlg&>(d).Calendar1->selectedDate();
    return static_cast<int>(QDialog::Accepted);
  });
  Trigger("Kalender1");
  EXPECT_EQ(second_shown, QDate(first_shown.year(), first_shown.month(), 1));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(AccessoriesTest, AboutBoxShowsItsLinesInOrderAndOkClosesIt) {
  QStringList lines;
  int result = -1;
  platform.dialogs.push_back([&](QDialog& d) {
    auto& about = dynamic_cast<TForm4&>(d);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info über Klangora Musik"));
    about.show();
    QLabel* order[] = {about.Label9, about.Label1, about.Label2, about.Label3, about.Label4,
                       about.Label5, about.Label6, about.Label7, about.Label8};
    int y = -1;
    for (QLabel* l : order) {
      EXPECT_GT(l->y(), y) << l->objectName().toStdString();
      y = l->y();
      lines << l->text();
    }
    EXPECT_TRUE(about.Label9->font().underline());
    EXPECT_GT(about.Bevel1->y(), about.Label1->y());
    EXPECT_LT(about.Bevel1->y(), about.Label2->y());
    EXPECT_GT(about.Bevel2->y(), about.Label4->y());
    EXPECT_LT(about.Bevel2->y(), about.Label5->y());
    EXPECT_GT(about.Button1->y(), about.Label8->y());
    about.Button1->click();
    result = about.result();
    return result;
  });
  Trigger("ber1");
  EXPECT_EQ(result, QDialog::Accepted);
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("Klangora Musik für Windows"));
  EXPECT_EQ(lines[1], QStringLiteral("\"Die Musikverwaltung für Windows\""));
  EXPECT_EQ(lines[2], QStringLiteral("Klangora Musik für Windows ab Version 3.1"));
  EXPECT_EQ(lines[5], QStringLiteral("Sie erreichen uns..."));
  EXPECT_TRUE(lines[3].contains(QStringLiteral("Orvalis")));
}

TEST_F(AccessoriesTest, WelcomeWindowIsNeverShownAndClosesItselfWhenActive) {
  TForm3* welcome = form->accessories().Form3;
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Herzlich Willkommen!"));
  EXPECT_EQ(welcome->Label1->text(), QStringLiteral("Orvalis"));
  EXPECT_EQ(welcome->Label2->text(), QStringLiteral("präsentieren"));
  EXPECT_EQ(welcome->Label3->text(), QStringLiteral("Klangora Musik für Windows"));
  EXPECT_FALSE(welcome->windowFlags() & Qt::WindowCloseButtonHint);
  form->show();
  QApplication::processEvents();
  EXPECT_FALSE(welcome->isVisible());
  welcome->show();
  welcome->activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome->isVisible(); }, 2000));
}

}  // namespace
}  // namespace musik::testing
