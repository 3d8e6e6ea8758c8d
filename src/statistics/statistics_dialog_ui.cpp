/*
 * Builds and fills the statistics window, a tab with the table of totals and a tab with a bar
 * chart for each count, and paints the same content on a printer. ShowStatistics supplies the data
 * and has to run before bars are asked for or pages printed; through FillChart it replaces each
 * chart with a new one. The charts hold their bars in reverse order, so a clicked index is turned
 * back before it leaves as barClicked. Help, marking and printing are only requested by signals;
 * whoever receives them does the work.
 */
#include "statistics/statistics_dialog_ui.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "window/dialog_look_ui.h"
#include "window/text_ui.h"
#include "window/toolbar_icons_ui.h"
#include "statistics/statistics_report.h"

namespace {

// This is the order of the tabs and of the printed charts. The arrays of charts, titles and bars
// are indexed by the enum's value, not by the place in this list.
constexpr musik::StatisticsCount kCounts[musik::kStatisticsCountCount] = {
    musik::StatisticsCount::kArt, musik::StatisticsCount::kKlassifizierung, musik::StatisticsCount::kBewertung,
    musik::StatisticsCount::kDecade, musik::StatisticsCount::kHerausgeber};

// The colour scheme's colours, as the main window shows them: aqua fields on orange.
const QColor kFieldColour(0, 255, 255);
const QColor kFormColour(255, 128, 0);

// A bar's label longer than this ends with "…", so that the chart keeps room for its bars.
constexpr int kLabelChars = 30;

// Report texts and keys are bytes in code page 1252, unlike the literals of this file, which go
// through Utf8 or QStringLiteral.
QString Cp(const std::string& bytes) { return FromCp1252(bytes); }

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* hint, QStyle::StandardPixmap glyph) {
  auto* b = new QPushButton(parent->style()->standardIcon(glyph), Utf8(text), parent);
  b->setObjectName(Utf8(name));
  b->setToolTip(Utf8(hint));
  // The "&" only marks the shortcut letter and does not belong in the name a screen reader speaks.
  b->setAccessibleName(Utf8(text).remove(QChar('&')));
  b->setMinimumWidth(96);
  return b;
}

// The labels of the bars: unique (the axis needs distinct categories), shortened where long.
QStringList BarLabels(musik::StatisticsCount which, const std::vector<musik::CountBar>& bars) {
  QStringList labels;
  for (const musik::CountBar& bar : bars) {
    QString label = Cp(musik::BarLabel(which, bar.key));
    // 29 characters and the "…" make up the 30.
    if (label.size() > kLabelChars) label = label.left(kLabelChars - 1) + QChar(0x2026);
    QString unique = label;
    // Two long names that agree in their first 29 characters end up alike; the second gets " (2)",
    // a third " (3)". The number may take a label past the length limit.
    for (int n = 2; labels.contains(unique); ++n) unique = label + QStringLiteral(" (%1)").arg(n);
    labels.push_back(unique);
  }
  return labels;
}

}  // namespace

StatisticsDialog::StatisticsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("StatisticsDialog"));
  setWindowTitle(QStringLiteral("Statistik"));
  // Room for 20 bars with their labels, inside a screen of 1024 × 768 with its frame.
  resize(820, 620);
  setFont(DesignFont(12, false));

  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label1);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  StringGrid1 = new QTableWidget(0, 2, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setAccessibleName(QStringLiteral("Übersicht"));
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Angabe"), QStringLiteral("Wert")});
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  StringGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
  // Tab leaves the table instead of walking through its cells, so the keyboard reaches the
  // buttons.
  StringGrid1->setTabKeyNavigation(false);
  PageControl1->addTab(StringGrid1, QStringLiteral("Übersicht"));
  for (const musik::StatisticsCount which : kCounts) {
    const auto i = static_cast<std::size_t>(which);
    auto* view = new QChartView(this);
    view->setObjectName(QStringLiteral("Chart") + Cp(musik::CountName(which)));
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(Cp(musik::CountTitle(which)));
    Charts[i] = view;
    PageControl1->addTab(view, Cp(musik::CountName(which)));
  }
  layout->addWidget(PageControl1, 1);

  auto* buttons = new QHBoxLayout;
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  buttons->addWidget(Label2, 1);
  PrintBtn = Button(this, "PrintBtn", "&Drucken", "Druckt die Übersicht und die Diagramme.", QStyle::SP_FileIcon);
  CloseBtn = Button(this, "CloseBtn", "Schließen", "Schließt die Statistik.", QStyle::SP_DialogCloseButton);
  HelpBtn = Button(this, "HelpBtn", "&Hilfe", "Ruft die Hilfe auf.", QStyle::SP_DialogHelpButton);
  HelpBtn->setIcon(HelpButtonIcon());
  for (QPushButton* b : {PrintBtn, CloseBtn, HelpBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  CloseBtn->setDefault(true);
  connect(PrintBtn, &QPushButton::clicked, this, &StatisticsDialog::printRequested);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &StatisticsDialog::helpRequested);
  HelpOnF1(this, HelpBtn);
}

void StatisticsDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  // The dialog is kept between openings, so without this the focus could still be on the control
  // used last.
  CloseBtn->setFocus();
}

void StatisticsDialog::ShowStatistics(const musik::CollectionStatistics& stats, const QString& database,
                                      bool colour_scheme) {
  // Kept for the heading of the printout.
  database_ = database;
  Label1->setText(QStringLiteral("Kartei: ") + database);
  // Removes the message of a marking done during an earlier showing.
  Label2->clear();
  const std::vector<musik::StatisticsRow> totals = musik::StatisticsTotals(stats);
  // The row numbers follow the order of StatisticsTotals, and SetTotal addresses a row by that
  // number. setItem takes ownership of the new items and deletes the ones they replace.
  StringGrid1->setRowCount(static_cast<int>(totals.size()));
  for (int row = 0; row < static_cast<int>(totals.size()); ++row) {
    StringGrid1->setItem(row, 0, new QTableWidgetItem(Cp(totals[static_cast<std::size_t>(row)].label)));
    auto* value = new QTableWidgetItem(Cp(totals[static_cast<std::size_t>(row)].value));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StringGrid1->setItem(row, 1, value);
  }
  QPalette grid = StringGrid1->palette();
  // The normal colour comes from the dialog's palette, because the table's own may still be aqua
  // from an earlier showing.
  grid.setColor(QPalette::Base, colour_scheme ? kFieldColour : palette().color(QPalette::Base));
  StringGrid1->setPalette(grid);
  for (const musik::StatisticsCount which : kCounts) {
    std::vector<musik::CountBar> bars = stats.count(which);
    // The number before the cut, so that the title can say how many values there are in all.
    const std::size_t values = bars.size();
    if (bars.size() > kMaxBars) bars.resize(kMaxBars);
    QString title = Cp(musik::CountTitle(which));
    if (values > bars.size()) title += QStringLiteral(" – die %1 mit den meisten Karten von %2").arg(bars.size()).arg(values);
    // Must be set before FillChart, which reads the title from here.
    titles_[static_cast<std::size_t>(which)] = title;
    FillChart(which, bars, colour_scheme);
  }
  PageControl1->setCurrentIndex(0);
}

void StatisticsDialog::FillChart(musik::StatisticsCount which, const std::vector<musik::CountBar>& bars,
                                 bool colour_scheme) {
  const auto i = static_cast<std::size_t>(which);
  // Kept in the order of the statistics, first bar on top; the index sent with barClicked refers
  // to this list.
  bars_[i] = bars;
  auto* chart = new QChart;
  chart->setTitle(bars.empty() ? titles_[i] + QStringLiteral(": keine Karten") : titles_[i]);
  QFont title_font = font();
  title_font.setBold(true);
  chart->setTitleFont(title_font);
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  auto* set = new QBarSet(QStringLiteral("Karten"));
  // The chart draws the first category at the bottom: the bars go in from the last.
  QStringList labels = BarLabels(which, bars);
  // Labels and values must be reversed together. Bars A, B, C with 5, 3 and 1 cards go in as 1, 3,
  // 5 under C, B, A, which puts A on top. The labels are made before the turn, so the numbers of
  // equal ones count downwards.
  std::reverse(labels.begin(), labels.end());
  int64_t most = 0;
  for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
    set->append(static_cast<qreal>(it->cards));
    most = std::max(most, it->cards);
  }
  auto* series = new QHorizontalBarSeries;
  series->append(set);
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  series->setLabelsFormat(QStringLiteral("@value"));
  // Twelve significant digits, so that a large count is written out and not shown in exponent
  // form.
  series->setLabelsPrecision(12);
  series->setBarWidth(0.7);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setLabelsFont(font());
  // The labels are shortened here (BarLabels); the axis would cut every one of them to "...".
  categories->setTruncateLabels(false);
  chart->addAxis(categories, Qt::AlignLeft);
  // Series and axis must both belong to the chart before they can be attached to each other.
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  // Room right of the longest bar for its number; whole cards on the axis.
  values->setLabelFormat(QStringLiteral("%.0f"));
  if (most < 4) {
    // A tick at every whole card up to one past the longest bar.
    values->setRange(0, static_cast<qreal>(most) + 1);
    values->setTickCount(static_cast<int>(most) + 2);
  } else {
    // 15 percent more than the longest bar: 100 cards ask for 115.
    values->setRange(0, static_cast<qreal>(most) * 1.15);
    values->setTickCount(6);
    values->applyNiceNumbers();  // steps of 1, 2 or 5 times a power of ten
  }
  values->setTitleText(QStringLiteral("Karten"));
  values->setLabelsFont(font());
  chart->addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
  if (colour_scheme) {
    chart->setBackgroundBrush(kFormColour);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    set->setBrush(kFieldColour);
    set->setPen(QPen(Qt::black));
  }
  // Black texts, readable on the scheme's orange as on white.
  chart->setTitleBrush(Qt::black);
  categories->setLabelsBrush(Qt::black);
  values->setLabelsBrush(Qt::black);
  values->setTitleBrush(Qt::black);
  set->setLabelColor(Qt::black);
  set->setLabelFont(font());
  // Held by value in the lambda, which turns the chart's index back: of 3 bars, index 2 is the top
  // one and becomes bar 0.
  const int count = static_cast<int>(bars.size());
  connect(set, &QBarSet::clicked, this, [this, which, count](int index) {
    if (index >= 0 && index < count) emit barClicked(which, count - 1 - index);
  });
  // Replaces the pointer to the old set, which is deleted below together with its chart.
  sets_[i] = set;
  // Fetched before setChart, after which the view no longer knows it.
  QChart* old = Charts[i]->chart();
  Charts[i]->setChart(chart);
  // The view owned its chart; the replaced one goes with its series and axes.
  delete old;
}

// The bars as shown, after the cut to kMaxBars. The next ShowStatistics changes the content behind
// the reference.
const std::vector<musik::CountBar>& StatisticsDialog::Bars(musik::StatisticsCount which) const {
  return bars_[static_cast<std::size_t>(which)];
}

QBarSet* StatisticsDialog::BarSet(musik::StatisticsCount which) const { return sets_[static_cast<std::size_t>(which)]; }

void StatisticsDialog::ShowStatus(const QString& text) { Label2->setText(text); }

void StatisticsDialog::SetTotal(int row, const QString& value) {
  // A row that does not exist, as before the first ShowStatistics, is passed over.
  if (QTableWidgetItem* item = StringGrid1->item(row, 1)) item->setText(value);
}

void StatisticsDialog::Render(QPainter& painter) {
  // Null when the painter's device has no pages; newPage is then left out.
  auto* device = dynamic_cast<QPagedPaintDevice*>(painter.device());
  const QRectF page(0, 0, painter.device()->width(), painter.device()->height());
  const qreal line = page.height() / 40;
  QFont heading = font();
  heading.setPointSizeF(14);
  heading.setBold(true);
  painter.setFont(heading);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, 0, page.width(), 2 * line), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Statistik der Kartei ") + database_);
  QFont body = font();
  body.setPointSizeF(11);
  painter.setFont(body);
  qreal y = 3 * line;
  for (int row = 0; row < StringGrid1->rowCount(); ++row) {
    painter.drawText(QRectF(0, y, page.width() * 0.6, line), Qt::AlignLeft | Qt::AlignVCenter,
                     StringGrid1->item(row, 0)->text());
    painter.drawText(QRectF(page.width() * 0.6, y, page.width() * 0.4, line), Qt::AlignRight | Qt::AlignVCenter,
                     StringGrid1->item(row, 1)->text());
    y += line;
  }
  // Two charts to a page: the first beside the table's page, below it; then two on each page.
  const qreal half = page.height() / 2;
  std::size_t slot = 1;  // of the page's two halves, the lower one is free on the first page
  for (const musik::StatisticsCount which : kCounts) {
    // The page is turned only when another chart follows, so no empty page comes last. The five
    // charts take the lower half of the first page and both halves of two more.
    if (slot == 2) {
      if (device != nullptr) device->newPage();
      slot = 0;
    }
    QChartView* view = Charts[static_cast<std::size_t>(which)];
    const QRectF target(0, static_cast<qreal>(slot) * half, page.width(), half * 0.95);
    QChart* chart = view->chart();
    // Laid out for the target's proportions at the size of the window's chart.
    const QSizeF shown = chart->size();
    // A target of 2000 by 1000 gives a layout of 800 by 400. With equal proportions the picture
    // fills the target, and the texts keep the same relation to the bars at any printer
    // resolution.
    chart->resize(QSizeF(800, 800 * target.height() / target.width()));
    view->scene()->render(&painter, target, chart->rect());
    // The window shows this same chart, so it needs its old size back.
    chart->resize(shown);
    ++slot;
  }
}
