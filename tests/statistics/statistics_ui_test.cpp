/*
 * Opens the statistics window through the menu command and checks what it shows and what its
 * clicks, keys and buttons do. A test builds and opens a database, queues a callback for the
 * window, then triggers "Statistik1"; the callback runs inside that call, with the window on
 * screen. Effects that outlast the window, such as marks in the database, help calls, notices and
 * the PDF, are checked after Trigger returns. The queue has to be filled before the trigger.
 */
#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "statistics/statistics_db.h"
#include "print/print_commands_ui.h"
#include "print/printer_ui.h"
#include "statistics/statistics_dialog_ui.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

class StatisticsWindowTest : public FormTest {
 protected:
  // Queues the statistics window: `act` looks at it, shown, and clicks in it.
  void QueueStatistics(std::function<void(StatisticsDialog&)> act) {
    // The callback is copied into the queued function, so it may be a temporary of the test.
    // Whatever it captures by reference has to live until Trigger returns.
    platform.dialogs.push_back([act](QDialog& d) {
      // A cast to a reference throws if some other dialog turns up, so the test fails at once
      // instead of working on the wrong window.
      auto& dialog = dynamic_cast<StatisticsDialog&>(d);
      dialog.show();
      // Charts get their final size and layout once the window is on screen, and ClickBar computes
      // pixel positions from that layout.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      act(dialog);
      dialog.hide();
      return static_cast<int>(QDialog::Rejected);
    });
  }

  // Clicks the middle of a bar with the mouse.
  static void ClickBar(StatisticsDialog& dialog, StatisticsCount which, int bar) {
    QChartView* view = dialog.Charts[static_cast<std::size_t>(which)];
    // The page has to be in front and laid out before positions are computed. A chart on a hidden
    // page may still have another size, and the click would miss the bar.
    dialog.PageControl1->setCurrentWidget(view);
    QApplication::processEvents();
    QChart* chart = view->chart();
    auto* series = static_cast<QHorizontalBarSeries*>(chart->series().front());
    // The chart draws from bottom to top while Bars lists from the top, so the index is mirrored:
    // of three bars, number 0 is index 2 and number 1 stays 1.
    const int index = static_cast<int>(dialog.Bars(which).size()) - 1 - bar;
    // Half the value is the middle of the bar's length, and a whole index is the middle of its
    // thickness, which keeps the click well away from the edges.
    const QPointF middle = chart->mapToPosition(QPointF(dialog.BarSet(which)->at(index) / 2, index), series);
    // The point passes through three coordinate systems: chart, scene, then the pixels of the
    // viewport, which is the widget that receives the mouse.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(chart->mapToScene(middle)));
  }
};

TEST_F(StatisticsWindowTest, OnWhileADatabaseWithCardsIsOpen) {
  EXPECT_FALSE(ActionEnabled("Statistik1"));
  BuildDatabase(Path("leer.MUS"), {});
  Open(Path("leer.MUS"));
  // An open database is not enough: without cards there is nothing to count, so the command stays
  // off until the second database is opened.
  EXPECT_FALSE(ActionEnabled("Statistik1"));
  BuildStatisticsDatabase(Path("s.MUS"));
  Open(Path("s.MUS"));
  EXPECT_TRUE(ActionEnabled("Statistik1"));
  QAction* item = form->Action(QStringLiteral("Statistik1"));
  EXPECT_EQ(item->text(), QStringLiteral("S&tatistik..."));
  EXPECT_EQ(item->statusTip(), QStringLiteral("Zeigt, woraus die Sammlung besteht."));
}

TEST_F(StatisticsWindowTest, ShowsTheTotalsAndOneChartPerCount) {
  BuildStatisticsDatabase(Path("s.MUS"));
  Open(Path("s.MUS"));
  // The checks sit in a callback, and they would be skipped silently if the window never opened.
  // The flag proves that they ran.
  bool shown = false;
  QueueStatistics([&](StatisticsDialog& dialog) {
    shown = true;
    const QStringList pages = {"Übersicht", "Art", "Klassifizierung", "Bewertung", "Jahrzehnt", "Herausgeber"};
    // Stops before the loop if the number of pages differs, since tabText(i) and pages[i] are read
    // with the same index.
    ASSERT_EQ(dialog.PageControl1->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) EXPECT_EQ(dialog.PageControl1->tabText(i), pages[i]);
    const std::vector<std::pair<QString, QString>> totals = {
        {"Karten", "5"}, {"Markierte Karten", "1"}, {"Karten mit Titelverzeichnis", "3"},
        {"Titel in den Titelverzeichnissen", "103"}, {"Gesamtspielzeit", "3:31:43"}, {"Karten mit Spielzeit", "4"},
        {"Summe der Preise", "43,97 €"}, {"Karten mit Preis", "4"}, {"Karten ohne Jahr", "2"}};
    ASSERT_EQ(dialog.StringGrid1->rowCount(), static_cast<int>(totals.size()));
    for (int row = 0; row < dialog.StringGrid1->rowCount(); ++row) {
      EXPECT_EQ(dialog.StringGrid1->item(row, 0)->text(), totals[static_cast<std::size_t>(row)].first);
      EXPECT_EQ(dialog.StringGrid1->item(row, 1)->text(), totals[static_cast<std::size_t>(row)].second);
    }
    // The decades bottom to top as the chart draws them: "ohne Jahr" at the bottom.
    auto* axis = qobject_cast<QBarCategoryAxis*>(
        dialog.Charts[static_cast<std::size_t>(StatisticsCount::kDecade)]->chart()->axes(Qt::Vertical).front());
    // The axis lists its categories from the bottom, so the order is the reverse of the gathered
    // count: 1950er, 1960er, then the cards without a year.
    EXPECT_EQ(axis->categories(), (QStringList{"ohne Jahr", "1960er", "1950er"}));
    QBarSet* decades = dialog.BarSet(StatisticsCount::kDecade);
    // Bar values follow the same reversed order as the labels: index 0 is "ohne Jahr" with 2
    // cards, index 2 is "1950er" with 1.
    EXPECT_EQ(decades->at(0), 2);
    EXPECT_EQ(decades->at(2), 1);
    EXPECT_EQ(dialog.PrintBtn->text(), QStringLiteral("&Drucken"));
    EXPECT_EQ(dialog.CloseBtn->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(dialog.HelpBtn->text(), QStringLiteral("&Hilfe"));
    // The whole window on a screen of 1024 × 768.
    EXPECT_LE(dialog.frameGeometry().width(), 1024);
    EXPECT_LE(dialog.frameGeometry().height(), 768);
    // The help call is recorded by the platform, which is why its result is checked after the
    // window has closed.
    QTest::keyClick(&dialog, Qt::Key_F1);
  });
  Trigger("Statistik1");
  EXPECT_TRUE(shown);
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls.front().second, 410);
}

TEST_F(StatisticsWindowTest, AClickOnTheLpBarMarksExactlyTheLpCards) {
  const CardDatabase db = BuildStatisticsDatabase(Path("s.MUS"));
  Open(Path("s.MUS"));
  QueueStatistics([&](StatisticsDialog& dialog) {
    const std::vector<CountBar>& bars = dialog.Bars(StatisticsCount::kArt);
    // Looks the bar up by its key, so the test does not depend on how the bars are sorted. With
    // these cards the order is CD, LP, MC and the result is 1.
    const auto lp = std::find_if(bars.begin(), bars.end(), [](const CountBar& b) { return b.key == "LP"; });
    ASSERT_NE(lp, bars.end());
    ClickBar(dialog, StatisticsCount::kArt, static_cast<int>(lp - bars.begin()));
    // The message counts all cards of the bar: "Blue Train" was marked before, and just "Abbey
    // Road" is new.
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("2 Karten markiert."));
    // Row 1 is "Markierte Karten". It has to change from 1 to 2 while the window stays open.
    EXPECT_EQ(dialog.StringGrid1->item(1, 1)->text(), QStringLiteral("2"));
  });
  Trigger("Statistik1");
  for (const StatisticsCard& card : StatisticsCards()) {
    // The other cards are checked for 0 as well, so a click that marked too much would be noticed.
    EXPECT_EQ(ReadCard(db, card.record_number).marked, card.art == "LP" ? 1 : 0) << card.titel;
  }
  EXPECT_TRUE(platform.Notices().empty());
}

TEST_F(StatisticsWindowTest, TheChartsTakeTheColourSchemeWhenItIsOn) {
  BuildStatisticsDatabase(Path("s.MUS"));
  Open(Path("s.MUS"));
  // Off comes first because "Farbe1" is a toggle and the window starts without the scheme; one
  // trigger in the second round switches it on.
  for (const bool on : {false, true}) {
    if (on) Trigger("Farbe1");
    ASSERT_EQ(form->Action(QStringLiteral("Farbe1"))->isChecked(), on);
    QueueStatistics([on](StatisticsDialog& dialog) {
      for (const StatisticsCount which : {StatisticsCount::kArt, StatisticsCount::kHerausgeber}) {
        QChart* chart = dialog.Charts[static_cast<std::size_t>(which)]->chart();
        // Comparing the result with the switch tests both directions: the scheme's colour must be
        // there when it is on and must be absent when it is off.
        EXPECT_EQ(chart->backgroundBrush().color() == QColor(255, 128, 0), on);
        EXPECT_EQ(dialog.BarSet(which)->brush().color() == QColor(0, 255, 255), on);
      }
    });
    Trigger("Statistik1");
  }
}

TEST_F(StatisticsWindowTest, AbbrechenEndsTheCommandWithoutTheWindow) {
  const CardDatabase db = BuildStatisticsDatabase(Path("s.MUS"));
  Open(Path("s.MUS"));
  // Set before the trigger, because the counting and its progress display run inside the command.
  platform.cancel_at_step = 1;
  Trigger("Statistik1");  // no window queued: showing one would fail the test
  ASSERT_EQ(platform.progress.size(), 1u);
  EXPECT_EQ(platform.progress.front().caption, QStringLiteral("Statistik"));
  EXPECT_TRUE(platform.progress.front().can_cancel);
  EXPECT_TRUE(platform.Notices().empty());
}

// "Drucken" without a printer: one PDF in the documents folder with the table and every chart,
// named in the notice.
TEST_F(StatisticsWindowTest, DruckenWritesTheTableAndTheChartsAsAPdf) {
  BuildStatisticsDatabase(Path("s.MUS"));
  Open(Path("s.MUS"));
  auto printer = std::make_shared<QtPrinter>();
  // Sends the PDF to a folder below the test's own directory. The printer has to be in place
  // before the window opens, since the click on "Drucken" happens inside Trigger.
  printer->UsePdfFolder(QString::fromStdString(Path("Dokumente")));
  form->printing().CurrentPrinter = printer;
  QueueStatistics([](StatisticsDialog& dialog) { dialog.PrintBtn->click(); });
  Trigger("Statistik1");
  std::vector<std::filesystem::path> files;
  // Listing a folder that does not exist throws, so reaching the next line also shows that
  // printing created it.
  for (const auto& entry : std::filesystem::directory_iterator(Path("Dokumente"))) files.push_back(entry.path());
  // The table and all charts share a single file; one file per chart would fail here.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.front().extension(), ".pdf");
  ASSERT_EQ(platform.Notices().size(), 1u);
  EXPECT_EQ(platform.Notices().front(),
            QStringLiteral("Ausdruck gespeichert: ") + QString::fromStdString(files.front().string()));
  QProcess text;
  // Needs the pdftotext program on the search path; the "-" sends the text to standard output. If
  // it cannot be started, the wait below returns false and the test fails instead of being
  // skipped.
  text.start(QStringLiteral("pdftotext"), {QString::fromStdString(files.front().string()), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  // Names such as "Blue Note" and "LP" come from the chart labels, so those have to be printed as
  // text. Charts printed as mere pictures would not yield these words.
  for (const char* word : {"Statistik der Kartei s.MUS", "Gesamtspielzeit", "3:31:43", "43,97 €", "Klassifizierung",
                           "Bewertung", "1960er", "ohne Jahr", "(ohne Angabe)", "Blue Note", "LP"}) {
    EXPECT_TRUE(printed.contains(QString::fromUtf8(word))) << word << "\n" << printed.toStdString();
  }
}

}  // namespace
}  // namespace musik::testing
