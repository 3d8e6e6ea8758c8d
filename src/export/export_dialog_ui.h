// TBtnBottomDlg6: the export dialog "Exportieren..." with the file name, the separator and
// the quoting; its OK button asks for the export of the open database while it is shown.
#pragma once

#include <QDialog>
#include <string>

#include "export/export_writer.h"
#include "store/card_database.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Platform;

class TBtnBottomDlg6 : public QDialog {
  Q_OBJECT

 public:
  // `database` is the open database, which the export file must not be one of.
  TBtnBottomDlg6(QWidget* parent, Platform& platform, const musik::CardDatabase& database);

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
  // Asks for the export to the file in Edit1 (exportRequested), or refuses it with its notice
  // when Edit1 is empty or names a file of the open database or of another card database
  // (exportRefused).
  void OKBtnClick();
  // The variant the radio buttons and the check box choose.
  musik::ExportFormat ChosenFormat() const;

 signals:
  void exportRequested(const std::string& target, musik::ExportFormat format);
  void exportRefused(const QString& notice);
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Platform& platform_;
  const musik::CardDatabase& database_;
};
