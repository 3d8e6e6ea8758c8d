// TBtnBottomDlg2: the dialog "Neuer Titel..." that asks for the title, performer and time of a track.
#pragma once

#include <QDialog>
#include <optional>

#include "store/records.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;

class TBtnBottomDlg2 : public QDialog {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg2(TForm1& form);

  // Fills the three fields with the preset (code page 1252), runs the dialog modally through
  // the platform and returns the three texts as typed (code page 1252, not yet cut to what a
  // row stores), or nothing when the dialog was cancelled.
  std::optional<musik::Track> Ask(const musik::Track& preset);

  void OKBtnClick();
  void HelpBtnClick();

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TForm1& form_;
};
