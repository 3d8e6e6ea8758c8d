// TBtnBottomDlg1 (two search terms with UND/ODER) and TBtnBottomDlg4 (one search term).
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Fixed-size dialog frame with the bold 11-pixel font both search dialogs use, its panel,
// first label and first term field.
class SearchDialogBase : public QDialog {
  Q_OBJECT

 public:
  SearchDialogBase(QWidget* parent, const char* object_name, int width, int height, const char* caption);

  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

 signals:
  void helpRequested();

 protected:
  void AddButtons(int x, int y);
  // The dialog opens centred on the screen with the focus on the first term.
  void showEvent(QShowEvent* e) override;
  // Each time the dialog becomes active the focus goes to the first term.
  bool event(QEvent* e) override;
};

class TBtnBottomDlg1 : public SearchDialogBase {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg1(QWidget* parent);

  QLabel* Label2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLineEdit* Edit2 = nullptr;
};

class TBtnBottomDlg4 : public SearchDialogBase {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg4(QWidget* parent);
};
