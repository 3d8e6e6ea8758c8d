/*
 * Builds a fixed-size dialog that shows a single month, and keeps the day that month is taken
 * from. The day sits in one shared variable: NoteStartDay writes it, StartDay reads it and fills
 * it with today if it holds no valid date. The dialog doesn't consult that variable itself; its
 * caller passes a date, from which the constructor derives heading, range and selection. A day
 * noted after the dialog is built therefore doesn't change the month it shows.
 */
#include "extras/calendar_dialog_ui.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>

#include "window/dialog_look_ui.h"

namespace {

QDate& NotedStartDay() {
  static QDate day;
  return day;
}

}  // namespace

QDate StartDay() {
  // A default-constructed QDate is invalid, which marks the day as not yet noted. Once filled in
  // here it stays the same past midnight, until NoteStartDay replaces it.
  if (!NotedStartDay().isValid()) NotedStartDay() = QDate::currentDate();
  return NotedStartDay();
}

void NoteStartDay(QDate day) { NotedStartDay() = day; }

// Skipping the base call leaves the cell blank. The year is compared as well as the month, so that
// only the page on view counts.
void MonthCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
  if (date.year() == yearShown() && date.month() == monthShown()) QCalendarWidget::paintCell(painter, rect, date);
}

TBtnBottomDlg::TBtnBottomDlg(QWidget* parent, QDate start_day)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("BtnBottomDlg"));
  setWindowTitle(QStringLiteral("Kalender"));
  setFixedSize(340, 266);
  setFont(DesignFont(11, true));

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::Panel);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 324, 210);

  const QLocale german(QLocale::German, QLocale::Germany);
  Label1 = new QLabel(german.standaloneMonthName(start_day.month()) + QChar(' ') + QString::number(start_day.year()),
                      this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setGeometry(14, 14, 312, 22);

  Calendar1 = new MonthCalendar(this);
  Calendar1->setObjectName(QStringLiteral("Calendar1"));
  Calendar1->setGeometry(14, 38, 312, 174);
  // The day names are German, as the rest of the program.
  Calendar1->setLocale(german);
  Calendar1->setFirstDayOfWeek(Qt::Sunday);
  Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar1->setGridVisible(true);
  // Saturdays and Sundays in the text colour of the other days, not in red.
  QTextCharFormat plain;
  plain.setForeground(Calendar1->palette().brush(QPalette::Text));
  Calendar1->setWeekdayTextFormat(Qt::Saturday, plain);
  Calendar1->setWeekdayTextFormat(Qt::Sunday, plain);
  // One month only: no navigation bar, and no day outside the month can be reached.
  Calendar1->setNavigationBarVisible(false);
  const QDate first(start_day.year(), start_day.month(), 1);
  // Both ends of the range are inclusive, hence the minus 1: for 15 February 2026 the range starts
  // on the 1st and adds 28 - 1 = 27 days, ending on the 28th.
  Calendar1->setDateRange(first, first.addDays(start_day.daysInMonth() - 1));
  Calendar1->setSelectedDate(start_day);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(132, 230, 77, 27);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TBtnBottomDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
}
