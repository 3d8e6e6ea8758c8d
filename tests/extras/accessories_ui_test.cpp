/*
 * Checks the calendar, the about box and the welcome window, by building a dialog directly or by
 * opening it from the main window. The tests on the fixture first queue a handler in
 * platform.dialogs, then trigger a command, which hands its dialog to that handler. The handler
 * works the controls and returns the dialog's result, and most expectations follow on the values
 * it captured. The start day set with NoteStartDay lives outside the dialogs, so it has to be
 * noted before the calendar is first opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>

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
  // The date range is what holds the calendar to one month: 2026 is no leap year, so February ends
  // on the 28th.
  EXPECT_EQ(c->minimumDate(), QDate(2026, 2, 1));
  EXPECT_EQ(c->maximumDate(), QDate(2026, 2, 28));

  // The keys that turn the month in a calendar stay inside the month.
  dialog.show();
  // Key events need a focused widget in an active window, so the test waits for activation before
  // it sends keys.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // The day grid is a table view inside the calendar widget, and it is this view that takes the
  // keys.
  auto* view = c->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(c->selectedDate().month(), 2);
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(c->selectedDate().month(), 2);
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(c->selectedDate(), QDate(2026, 2, 28));
  // The 28th is the maximum date, so a step to the right has nowhere to go and must not reach 1
  // March.
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(c->selectedDate(), QDate(2026, 2, 28));
}

// The grid as the user sees it: the numbers of the month's days only, none in red, under the
// heading of month and year.
TEST(CalendarDialogTest, ShowsOnlyTheDaysOfTheMonthUnderItsHeadingAndNoRedWeekends) {
  TBtnBottomDlg dialog(nullptr, QDate(2026, 12, 20));
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Dezember 2026"));
  EXPECT_LE(dialog.Label1->geometry().bottom(), dialog.Calendar1->geometry().top());
  // A heading wider than its label would be cut off.
  EXPECT_LE(dialog.Label1->sizeHint().width(), dialog.Label1->width());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* view = dialog.Calendar1->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  // The viewport is grabbed, not the whole view, because visualRect gives cell positions in
  // viewport coordinates.
  const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The pixels of a cell that stand out from its background, greyed ones included.
  const auto ink = [&](const QRect& cell) {
    // The background is sampled inside each cell, so the fill of the selected day is not counted
    // as ink. The margin of two pixels keeps the cell's edge out of the count.
    const int background = qGray(image.pixel(cell.left() + 2, cell.top() + 2));
    int marked = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y) {
      for (int x = cell.left() + 2; x < cell.right() - 1; ++x) {
        marked += std::abs(qGray(image.pixel(x, y)) - background) > 24 ? 1 : 0;
      }
    }
    return marked;
  };
  // 1 December 2026 is a Tuesday: the first week row starts with 29 and 30 November, the
  // fifth ends with 1 and 2 January, the sixth holds 3 to 9 January.
  const QAbstractItemModel* model = view->model();
  int month_days = 0;
  // Row 0 of the model holds the weekday names; the days start in row 1.
  for (int row = 1; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex index = model->index(row, column);
      const int day = model->data(index).toInt();
      // Day numbers alone are ambiguous, so the row decides. In row 1 the 29 and 30 are above 7
      // and belong to November; in row 5 the 27 to 31 count, while 1 and 2 are below 15 and belong
      // to January, as does all of row 6.
      const bool in_month = !(row == 1 && day > 7) && !(row >= 5 && day < 15);
      SCOPED_TRACE(::testing::Message() << "row " << row << ", day " << day);
      if (in_month) {
        ++month_days;
        EXPECT_GT(ink(view->visualRect(index)), 0);
      } else {
        EXPECT_EQ(ink(view->visualRect(index)), 0);
      }
    }
  }
  // Row 1 gives 5 days, rows 2 to 4 give 21 and row 5 gives 5, so a shifted grid fails here.
  EXPECT_EQ(month_days, 31);
  const QImage whole = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int red = 0;
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) {
      const QColor c(whole.pixel(x, y));
      // Red means a strong red channel with weak green and blue: (255, 0, 0) counts, white does
      // not. QCalendarWidget paints weekends red by default.
      red += c.red() > 150 && c.green() < 110 && c.blue() < 110 ? 1 : 0;
    }
  }
  EXPECT_EQ(red, 0);
}

// The calendar is built when it is first shown, maybe days after the start: it shows the day the
// program started on.
TEST_F(AccessoriesTest, CalendarShowsTheStartDayNotTheDayItIsFirstShown) {
  // Forty days back is longer than any month, so the heading differs from today's as well as the
  // day.
  const QDate started = QDate::currentDate().addDays(-40);
  NoteStartDay(started);
  QDate shown;
  QString heading;
  platform.dialogs.push_back([&](QDialog& d) {
    auto& dialog = dynamic_cast<TBtnBottomDlg&>(d);
    shown = dialog.Calendar1->selectedDate();
    heading = dialog.Label1->text();
    return static_cast<int>(QDialog::Accepted);
  });
  Trigger("Kalender1");
  EXPECT_EQ(shown, started);
  EXPECT_EQ(heading, QLocale(QLocale::German).standaloneMonthName(started.month()) + QStringLiteral(" ") +
                         QString::number(started.year()));
  // The main window notes the day it is created on.
  form.reset();
  // A new main window must overwrite the day noted above. Comparing with that old day, not with
  // today, keeps the check valid across midnight.
  form = std::make_unique<TForm1>(platform);
  EXPECT_NE(StartDay(), started);
}

TEST_F(AccessoriesTest, CalendarOpensWithShiftF6AndKeepsTheUsersDay) {
  QDate first_shown;
  platform.dialogs.push_back([&](QDialog& d) {
    auto& dialog = dynamic_cast<TBtnBottomDlg&>(d);
    first_shown = dialog.Calendar1->selectedDate();
    EXPECT_EQ(first_shown.month(), dialog.Calendar1->minimumDate().month());
    // The first of the month is always inside the allowed range, whatever day the test runs on.
    dialog.Calendar1->setSelectedDate(dialog.Calendar1->minimumDate());
    dialog.OKBtn->click();
    return dialog.result();
  });
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_F6, Qt::ShiftModifier);
  // An empty queue proves that the shortcut opened the dialog. A handler left over would also take
  // the second opening below.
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
  // Neither Accepted (1) nor Rejected (0), so a handler that never ran is noticed.
  int result = -1;
  platform.dialogs.push_back([&](QDialog& d) {
    auto& about = dynamic_cast<TForm4&>(d);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info über Klangora Musik"));
    about.show();
    // Label9 is the top line, so lines[0] is its text and lines[1] to lines[8] match Label1 to
    // Label8.
    QLabel* order[] = {about.Label9, about.Label1, about.Label2, about.Label3, about.Label4,
                       about.Label5, about.Label6, about.Label7, about.Label8};
    // Starting at -1 lets the first label sit at 0; after that each one must be strictly lower.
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
  // Stops the test before the indexing below if the handler did not collect the lines.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("Klangora Musik für Windows"));
  EXPECT_EQ(lines[1], QStringLiteral("\"Die Musikverwaltung für Windows\""));
  EXPECT_EQ(lines[2], QStringLiteral("Klangora Musik für Windows ab Version 3.1"));
  EXPECT_EQ(lines[5], QStringLiteral("Sie erreichen uns..."));
  EXPECT_TRUE(lines[3].contains(QStringLiteral("Orvalis")));
}

TEST_F(AccessoriesTest, WelcomeWindowIsNeverShownAndClosesItselfWhenActive) {
  TForm3* welcome = form->accessories().Form3();
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Herzlich Willkommen!"));
  EXPECT_EQ(welcome->Label1->text(), QStringLiteral("Orvalis"));
  EXPECT_EQ(welcome->Label2->text(), QStringLiteral("präsentieren"));
  EXPECT_EQ(welcome->Label3->text(), QStringLiteral("Klangora Musik für Windows"));
  EXPECT_FALSE(welcome->windowFlags() & Qt::WindowCloseButtonHint);
  form->show();
  // Pending events run first, so a show that was only queued would be seen.
  QApplication::processEvents();
  EXPECT_FALSE(welcome->isVisible());
  welcome->show();
  welcome->activateWindow();
  // qWaitFor keeps the event loop running, which lets the window close itself, and gives up after
  // 2000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome->isVisible(); }, 2000));
}

}  // namespace
}  // namespace musik::testing
