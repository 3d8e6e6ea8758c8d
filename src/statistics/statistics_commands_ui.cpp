/*
 * Runs the statistics of the open card file from the menu: gathers the figures behind a progress
 * display that can be cancelled, shows them in a modal dialog, and serves that dialog's requests
 * for help, marking and printing. The figures are a snapshot, but a click on a bar marks in the
 * card file as it stands then, with the last index read anew. Marking and printing are passed
 * through CardWindow::Run.
 */
#include "statistics/statistics_commands_ui.h"

#include <QAction>
#include <QFileInfo>
#include <QPainter>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "maintenance/card_maintenance.h"
#include "print/print_commands_ui.h"
#include "print/printer_ui.h"
#include "statistics/statistics_dialog_ui.h"
#include "store/card_database.h"

namespace {

// The help topic of the statistics.
constexpr int kStatisticsHelpContext = 410;
// The row "Markierte Karten" of the totals (statistics_report.h).
constexpr int kMarkedRow = 1;


}  // namespace

StatisticsCommands::StatisticsCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window,
                                       std::function<Printer&()> printer)
    : card_file_(card_file), platform_(platform), window_(window), printer_(std::move(printer)) {}

StatisticsDialog* StatisticsCommands::Dialog() {
  if (dialog_ != nullptr) return dialog_;
  // The connections are made once, with the dialog; repeated at each opening, one click would mark
  // or print several times. The parent widget deletes the dialog. The lambdas hold `this`, so this
  // object must exist as long as the dialog can send signals.
  dialog_ = new StatisticsDialog(window_.window_widget());
  QObject::connect(dialog_, &StatisticsDialog::helpRequested, dialog_,
                   [this] { platform_.ShowHelp(dialog_, window_.CurrentHelpFile(), kStatisticsHelpContext); });
  QObject::connect(dialog_, &StatisticsDialog::barClicked, dialog_, [this](musik::StatisticsCount which, int bar) {
    window_.Run([this, which, bar] { MarkBar(which, bar); });
  });
  QObject::connect(dialog_, &StatisticsDialog::printRequested, dialog_,
                   [this] { window_.Run([this] { PrintStatistics(); }); });
  return dialog_;
}

void StatisticsCommands::Statistik1Click() {
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  // Stays empty after a cancel, which tells that case from a database without cards. The block
  // below ends the progress object before the dialog opens.
  std::optional<musik::CollectionStatistics> stats;
  {
    // "Abbrechen" ends the command without the window.
    const auto progress = platform_.StartProgress(window_.window_widget(), QStringLiteral("Statistik"), true);
    try {
      stats = musik::GatherStatistics(card_file_.Database, last_index, progress.get());
    } catch (const musik::Cancelled&) {
    }
  }
  window_.SetBusy(false);
  if (!stats) return;
  const QString name = QFileInfo(PathToQString(card_file_.Database.mus)).fileName();
  const QAction* colour = window_.Action(QStringLiteral("Farbe1"));
  Dialog()->ShowStatistics(*stats, name, colour != nullptr && colour->isChecked());
  platform_.RunModal(*Dialog());
}

void StatisticsCommands::MarkBar(musik::StatisticsCount which, int bar) {
  const std::vector<musik::CountBar>& bars = Dialog()->Bars(which);
  if (bar < 0 || bar >= static_cast<int>(bars.size())) return;
  // A copy, so the marking does not depend on the bars held by the dialog.
  const std::string key = bars[static_cast<std::size_t>(bar)].key;
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  int32_t marked = 0;
  {
    // "Abbrechen" stops the marking; the flags written until then stay.
    const auto progress = platform_.StartProgress(Dialog(), QStringLiteral("Markieren"), true);
    try {
      marked = musik::MarkCountBar(card_file_.Database, last_index, which, key, progress.get());
    } catch (const musik::Cancelled&) {
      // Flags may already be written, so the shown mark is refreshed on this path too. The total
      // and the status texts keep their old values.
      window_.ShowStoredMark(last_index);
      window_.SetBusy(false);
      return;
    }
  }
  window_.ShowStoredMark(last_index);
  // The marked cards of the table as they are now.
  Dialog()->SetTotal(kMarkedRow, FromCp1252(musik::FormatCount(musik::CountMarkedCards(card_file_.Database, last_index))));
  window_.SetBusy(false);
  // The message gives the hits of this bar, while the table row counts all marked cards.
  const QString text = FromCp1252(musik::FormatCount(marked)) + QStringLiteral(" Karten markiert.");
  Dialog()->ShowStatus(text);
  window_.ShowStatusText(text);
}

void StatisticsCommands::PrintStatistics() {
  Printer& printer = printer_();
  QPainter* painter = printer.BeginPainting();
  // Without a painter no page was begun, so EndPainting is left out and only the report follows.
  if (painter == nullptr) {
    ReportPrintJob(window_, printer, false);
    return;
  }
  window_.SetBusy(true);
  Dialog()->Render(*painter);
  printer.EndPainting(true);
  window_.SetBusy(false);
  ReportPrintJob(window_, printer, true);
}
