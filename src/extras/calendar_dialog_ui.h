// TBtnBottomDlg: the month calendar "Kalender" of the month the program started in.
#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The day the program started on, noted by the main window when it is created; the calendar
// shows its month. Before it is noted, the day of the first call.
QDate StartDay();
void NoteStartDay(QDate day);

// A month grid that draws the days of its month only: the cells of the weeks' days in the
// months before and after stay empty.
class MonthCalendar : public QCalendarWidget {
  Q_OBJECT

 public:
  using QCalendarWidget::QCalendarWidget;

 protected:
  void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

class TBtnBottomDlg : public QDialog {
  Q_OBJECT

 public:
  // The calendar shows the month of `start_day` (the day of program start) under a heading of
  // month and year, with that day selected; weeks start on Sunday and the month cannot be
  // changed.
  TBtnBottomDlg(QWidget* parent, QDate start_day);

  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;  // month and year, "Dezember 2026"
  MonthCalendar* Calendar1 = nullptr;
  QPushButton* OKBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};
