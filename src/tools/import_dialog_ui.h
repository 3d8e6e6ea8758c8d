// ImportDialog: the import of a text file into the open database, as a preview: the format and
// encoding found, the rows as they would become cards with their status (neu, doppelt,
// gekürzt), the column assignment of a header of its own, and the buttons that import or not.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "tools/card_import.h"
#include "tools/import_columns.h"

class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;

// One reading of the input as the dialog shows it: the cards, what the reading found, and per
// card whether it is a duplicate and its warnings (UTF-8 lines, empty when none).
struct ImportPreview {
  musik::ImportReading reading;
  musik::ImportLayout layout;
  std::vector<bool> duplicate;
  std::vector<QString> warnings;
};

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ImportDialog(QWidget* parent);

  // Shows a reading of the file `file_name` (the dialog keeps a reference to `preview` until
  // the next call). The column drop-downs are built anew when the header changed.
  void ShowPreview(const QString& file_name, const ImportPreview& preview);
  // Lets go of the preview shown (before it is destroyed or emptied).
  void ForgetPreview();
  // The options of the drop-downs: the separator and encoding, and for a header of its own
  // the columns as assigned.
  musik::ImportOptions ChosenOptions() const;

  QLabel* Label1 = nullptr;       // "Format: ..."
  QLabel* Label3 = nullptr;       // "Trennzeichen:"
  QComboBox* ComboBox1 = nullptr;  // the separator
  QLabel* Label4 = nullptr;       // "Zeichensatz:"
  QComboBox* ComboBox2 = nullptr;  // the encoding
  QTableView* TableView1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;  // "Spalten der Datei"
  QScrollArea* ScrollArea1 = nullptr;
  std::vector<QComboBox*> ColumnBoxes;  // one per column of the header, "Spalte1" ...
  QCheckBox* CheckBox1 = nullptr;  // "Doppelte überspringen"
  QLabel* Label2 = nullptr;        // the summary
  QPushButton* OKBtn = nullptr;    // "Importieren"
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // The texts of a card's status.
  static QString StatusText(bool duplicate, bool cut);

 signals:
  // The user chose another separator, encoding or column assignment: the file is to be read
  // again with these options.
  void optionsChanged(const musik::ImportOptions& options);
  void importRequested(bool skip_duplicates);
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BuildColumnBoxes(const std::vector<std::string>& header);
  void SetTabOrder();

  QAbstractTableModel* model_ = nullptr;
  std::vector<std::string> shown_header_;
  bool filling_ = false;  // the drop-downs are being set, not chosen
};
