// TBtnBottomDlg5: the list dialog, a grid of the listed cards with "Gehe zu", "Fertig" and help.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lists/list_fill.h"
#include "store/card_database.h"

class QFrame;
class QPushButton;
class QTableView;

// The rows of a list as a table of three columns for the grid; cell texts are made when the
// grid paints them, so a list of 200,000 cards holds only its compact rows.
class ListRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  const musik::ListRows& rows() const { return rows_; }
  void SetRows(musik::ListRows rows);
  void SetHeads(const std::array<QString, musik::kListColumnCount>& heads);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  musik::ListRows rows_;
  std::array<QString, musik::kListColumnCount> heads_;
};

class TBtnBottomDlg5 : public QDialog {
  Q_OBJECT

 public:
  explicit TBtnBottomDlg5(QWidget* parent);

  QFrame* Bevel1 = nullptr;
  QTableView* StringGrid1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // The grid row last moved to (row 0 is the heading row); kept from one showing to the next.
  int32_t SelectedListRow = 0;

  // Fill the grid before the dialog is shown: the caption and heads of the layout, then the
  // rows. The old rows are freed first; a failing read leaves the grid with its heading row.
  // The row of the card at `current` (the main window's position) becomes the current row;
  // when the list has no row for it, the row chosen before, or else the first row.
  void FillCardList(int layout, const musik::CardDatabase& db, int32_t current);
  void FillListOfOneValue(int layout, const musik::CardDatabase& db, musik::CardField field, const std::string& term,
                          int32_t current);

  // The grid as rows 0..RowCount()-1, row 0 the heading row.
  int RowCount() const;
  QString Cell(int row, int column) const;
  // The index position that "Gehe zu" chose in the last showing; taken once.
  std::optional<int32_t> TakeChosenPosition();

  void StringGrid1SelectCell(int column, int row);
  void OKBtnClick();
  void CancelBtnClick();

 signals:
  void helpRequested();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ApplyLayout(int layout);
  void ShowRows(int layout, musik::ListRows rows, int32_t current);
  // The grid row (1 = the first card row) of the card at `position`, or 0 when none shows it.
  int RowOfPosition(int32_t position) const;
  int ContentWidth(int column) const;
  void SizeColumns(int layout);
  void Clear();
  bool CardRow(int row) const;

  ListRowsModel* model_ = nullptr;
  int selected_column_ = 0;
  std::optional<int32_t> chosen_;
};
