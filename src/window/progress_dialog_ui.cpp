#include "window/progress_dialog_ui.h"

#include <QLocale>
#include <algorithm>

namespace {

// The dialog appears when the command has run this long.
constexpr int kShowAfterMs = 500;
// The dialog and the window are brought up to date at most this often: the steps come far
// more often, and each update lays out and paints.
constexpr qint64 kUpdateEveryMs = 50;

}  // namespace

ProgressDialog::ProgressDialog(QWidget* parent, const QString& caption, bool can_cancel)
    : dialog_(parent), can_cancel_(can_cancel) {
  dialog_.setObjectName(QStringLiteral("ProgressDialog"));
  dialog_.setWindowTitle(caption);
  dialog_.setWindowModality(Qt::ApplicationModal);
  dialog_.setAutoClose(false);
  dialog_.setAutoReset(false);
  if (can_cancel) {
    dialog_.setCancelButtonText(QStringLiteral("Abbrechen"));
  } else {
    dialog_.setCancelButton(nullptr);
  }
  dialog_.setMinimumWidth(320);
  dialog_.setMinimumDuration(kShowAfterMs);
  dialog_.setLabelText(Text(0, 0));
  dialog_.setValue(0);  // starts the half second
  since_update_.start();
}

QString ProgressDialog::Text(int64_t done, int64_t total) {
  const QLocale german(QLocale::German, QLocale::Germany);
  return QStringLiteral("Karte %1 von %2")
      .arg(german.toString(static_cast<qlonglong>(std::min(done + 1, total))),
           german.toString(static_cast<qlonglong>(total)));
}

bool ProgressDialog::Step(int64_t done, int64_t total) {
  if (since_update_.elapsed() >= kUpdateEveryMs) {
    since_update_.restart();
    const int maximum = static_cast<int>(std::max<int64_t>(total, 1));
    if (dialog_.maximum() != maximum) dialog_.setMaximum(maximum);
    dialog_.setLabelText(Text(done, total));
    // Shows the dialog once the half second is over; from then on each value also handles
    // the window's events (painting; other commands wait behind the modal dialog).
    dialog_.setValue(static_cast<int>(std::clamp<int64_t>(done, 1, maximum)));
  }
  return !can_cancel_ || !dialog_.wasCanceled();
}
