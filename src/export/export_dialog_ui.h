// TBtnBottomDlg6: the export dialog "Exportieren..." with the file name, the separator and
// the quoting; its OK button runs the export.
#pragma once

#include <QDialog>

#include "export/export_writer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TForm1;

class TBtnBottomDlg6 : public QDialog {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg6(TForm1& form);

  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // "...": the save dialog; a chosen name goes into Edit1, Cancel leaves Edit1 as it is.
  void Button1Click();
  // Runs the export with the name in Edit1, or shows the notice when it is empty.
  void OKBtnClick();
  void HelpBtnClick();
  // The variant the radio buttons and the check box choose.
  musik::ExportFormat ChosenFormat() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TForm1& form_;
};
