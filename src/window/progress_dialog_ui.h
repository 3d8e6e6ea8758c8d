// ProgressDialog: the progress of a long command in a modal dialog ("Karte 12.345 von
// 200.000"), shown once the command has run half a second, with "Abbrechen" where the command
// may be stopped; the window stays painted meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

#include "scan/progress.h"

class ProgressDialog : public musik::Progress {
 public:
  ProgressDialog(QWidget* parent, const QString& caption, bool can_cancel);
  bool Step(int64_t done, int64_t total) override;

  QProgressDialog& dialog() { return dialog_; }
  // "Karte 12.345 von 200.000": the card being worked on, German digit grouping.
  static QString Text(int64_t done, int64_t total);

 private:
  QProgressDialog dialog_;
  QElapsedTimer since_update_;
  bool can_cancel_;
};
