// TBtnBottomDlg2: the dialog "Neuer Titel..." that asks for the title, performer and time of a track.
#pragma once

#include <QDialog>

#include "store/records.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TBtnBottomDlg2 : public QDialog {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg2(QWidget* parent);

  // Fills the three fields with the preset (code page 1252) before the dialog is run.
  void SetTrack(const musik::Track& preset);
  // The three texts as typed (code page 1252, not yet cut to what a row stores).
  musik::Track TypedTrack() const;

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

 signals:
  // "&Hilfe": the owner shows the help.
  void helpRequested();
  // OK with an empty title, which is not taken: the owner says why.
  void titleMissing();

 protected:
  void showEvent(QShowEvent* e) override;
};
