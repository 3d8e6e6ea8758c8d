#include "extras/calendar_dialog_ui.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QPushButton>

#include "app/dialog_look_ui.h"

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

  Calendar1 = new QCalendarWidget(this);
  Calendar1->setObjectName(QStringLiteral("Calendar1"));
  Calendar1->setGeometry(14, 14, 312, 198);
  // The day names are German, as the rest of the program.
  Calendar1->setLocale(QLocale(QLocale::German, QLocale::Germany));
  Calendar1->setFirstDayOfWeek(Qt::Sunday);
  Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar1->setGridVisible(true);
  // One month only: no navigation bar, and no day outside the month can be reached.
  Calendar1->setNavigationBarVisible(false);
  const QDate first(start_day.year(), start_day.month(), 1);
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
