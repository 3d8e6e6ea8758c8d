// TBtnBottomDlg: the month calendar "Kalender" of the month the program started in.
#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QFrame;
class QPushButton;

class TBtnBottomDlg : public QDialog {
  Q_OBJECT

 public:
  // The calendar shows the month of `start_day` (the day of program start) with that day
  // selected; weeks start on Sunday and the month cannot be changed.
  TBtnBottomDlg(QWidget* parent, QDate start_day);

  QFrame* Bevel1 = nullptr;
  QCalendarWidget* Calendar1 = nullptr;
  QPushButton* OKBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};
