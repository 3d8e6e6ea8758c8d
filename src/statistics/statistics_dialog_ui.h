// StatisticsDialog: the statistics window, the totals as a table and each count as a bar chart
// on a page of its own, with "Drucken", "Schließen" and "Hilfe"; a click on a bar asks for
// the cards of that bar to be marked.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

#include "statistics/collection_statistics.h"

class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QPainter;
class QPushButton;
class QTabWidget;
class QTableWidget;

class StatisticsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit StatisticsDialog(QWidget* parent);

  QTabWidget* PageControl1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;  // the totals
  std::array<QChartView*, musik::kStatisticsCountCount> Charts{};
  QLabel* Label1 = nullptr;  // the database
  QLabel* Label2 = nullptr;  // what the last click on a bar marked
  QPushButton* PrintBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // Fills the table and the charts; `colour_scheme` gives them the colours of the colour scheme.
  void ShowStatistics(const musik::CollectionStatistics& stats, const QString& database, bool colour_scheme);
  // The bars of a chart as shown, top to bottom (at most kMaxBars of the count's).
  const std::vector<musik::CountBar>& Bars(musik::StatisticsCount which) const;
  // The bar set of a chart, whose index i is the bar Bars()[BarCount() - 1 - i] (the chart
  // draws its first category at the bottom).
  QBarSet* BarSet(musik::StatisticsCount which) const;
  void ShowStatus(const QString& text);
  // The row of the totals table as it is shown.
  void SetTotal(int row, const QString& value);

  // Draws the table and the charts on pages of the painter's device (a QPagedPaintDevice).
  void Render(QPainter& painter);

  // The most bars a chart shows: the values with the most cards.
  static constexpr std::size_t kMaxBars = 20;

 signals:
  // The user clicked the bar Bars(which)[bar].
  void barClicked(musik::StatisticsCount which, int bar);
  void printRequested();
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FillChart(musik::StatisticsCount which, const std::vector<musik::CountBar>& bars, bool colour_scheme);

  std::array<std::vector<musik::CountBar>, musik::kStatisticsCountCount> bars_;
  std::array<QBarSet*, musik::kStatisticsCountCount> sets_{};
  std::array<QString, musik::kStatisticsCountCount> titles_;
  QString database_;
};
