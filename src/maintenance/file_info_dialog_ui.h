// TBtnBottomDlg3: the dialog "Datei-Info..." that shows the open database's path, its number of
// cards and how many of them are marked.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TBtnBottomDlg3 : public QDialog {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg3(QWidget* parent);

  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* OKBtn = nullptr;

 protected:
  // Centred on the screen, with the focus on OK.
  void showEvent(QShowEvent* e) override;
};
