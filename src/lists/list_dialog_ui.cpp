#include "lists/list_dialog_ui.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <unordered_set>

#include "window/dialog_look_ui.h"
#include "window/text_ui.h"
#include "window/toolbar_icons_ui.h"

namespace {


// The buttons share one top edge and size and differ in x: 304, 388 and 472 leave 7 pixels between
// buttons 77 wide.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* hint, QStyle::StandardPixmap glyph,
                    int x) {
  QIcon icon = parent->style()->standardIcon(glyph);
  // Not every style draws every dialog glyph ("Ignore" is missing in some); an arrow stands in.
  if (icon.isNull()) icon = parent->style()->standardIcon(QStyle::SP_ArrowRight);
  auto* b = new QPushButton(icon, Utf8(text), parent);
  b->setObjectName(Utf8(name));
  b->setGeometry(x, 348, 77, 27);
  b->setToolTip(Utf8(hint));
  // The mnemonic mark is dropped for screen readers: "&Hilfe" is announced as "Hilfe".
  b->setAccessibleName(Utf8(text).remove(QChar('&')));
  return b;
}

// Rows of the grid are one line of the dialog's font high.
constexpr int kRowHeight = 20;

}  // namespace

// ---- The grid's model ----

void ListRowsModel::SetRows(musik::ListRows rows) {
  // The reset makes the view forget its current cell without a currentChanged signal, so
  // SelectedListRow in the dialog survives a refill.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void ListRowsModel::SetHeads(const std::array<QString, musik::kListColumnCount>& heads) {
  heads_ = heads;
  emit headerDataChanged(Qt::Horizontal, 0, musik::kListColumnCount - 1);
}

int ListRowsModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows; a valid parent is a cell, and reporting rows below it would make
  // the model look like a tree.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : musik::kListColumnCount;
}

QVariant ListRowsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // The rows hold their texts in code page 1252; the conversion is done on each request and
  // nothing is cached.
  return FromCp1252(std::string(rows_.text(static_cast<std::size_t>(index.row()), index.column())));
}

QVariant ListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= musik::kListColumnCount) {
    return {};
  }
  return heads_[static_cast<std::size_t>(section)];
}

Qt::ItemFlags ListRowsModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- The dialog ----

TBtnBottomDlg5::TBtnBottomDlg5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("BtnBottomDlg5"));
  setWindowTitle(QStringLiteral("Listenanzeige"));
  setFixedSize(564, 386);
  setFont(DesignFont(11, true));
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::Panel);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 545, 329);

  model_ = new ListRowsModel(this);
  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setAccessibleName(QStringLiteral("Liste"));
  StringGrid1->setGeometry(16, 16, 529, 313);
  StringGrid1->setModel(model_);
  StringGrid1->verticalHeader()->hide();  // no fixed column
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* heads = StringGrid1->horizontalHeader();
  heads->setSectionResizeMode(QHeaderView::Fixed);
  heads->setSectionsClickable(false);
  heads->setHighlightSections(false);
  heads->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGrid1->setShowGrid(true);
  StringGrid1->setWordWrap(false);
  StringGrid1->setTabKeyNavigation(false);  // Tab moves on to the buttons
  StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) StringGrid1SelectCell(current.column(), current.row() + 1);
          });

  OKBtn = Button(this, "OKBtn", "Gehe zu", "Wechselt in der Datenbank zum aktuellen Datensatz.",
                 QStyle::SP_DialogIgnoreButton, 304);
  CancelBtn =
      Button(this, "CancelBtn", "Fertig", "Beendet die Anzeige ohne Auswirkung.", QStyle::SP_DialogOkButton, 388);
  HelpBtn = Button(this, "HelpBtn", "&Hilfe", "Ruft die Hilfe auf.", QStyle::SP_DialogHelpButton, 472);
  HelpBtn->setIcon(HelpButtonIcon());
  CancelBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &TBtnBottomDlg5::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TBtnBottomDlg5::CancelBtnClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TBtnBottomDlg5::helpRequested);
  HelpOnF1(this, HelpBtn);
  setTabOrder(StringGrid1, OKBtn);
  setTabOrder(OKBtn, CancelBtn);
  setTabOrder(CancelBtn, HelpBtn);
  Clear();
}

void TBtnBottomDlg5::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  // The focus starts in the grid, on the current row: an Enter there is "Fertig", the default
  // button, so only an Enter aimed at "Gehe zu" (or a click on it) moves to another card.
  (RowCount() > 1 ? static_cast<QWidget*>(StringGrid1) : CancelBtn)->setFocus();
  const QModelIndex current = StringGrid1->currentIndex();
  if (current.isValid()) StringGrid1->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

bool TBtnBottomDlg5::CardRow(int row) const {
  // The heading row is ruled out first: for row 0 the subtraction would give -1, which becomes a
  // huge unsigned index.
  return row >= 1 && model_->rows().HasCard(static_cast<std::size_t>(row - 1));
}

// Drops the rows and any choice not yet taken, so that an old position cannot be mistaken for one
// from the new list. SelectedListRow is left alone because ShowRows uses it to find the row again.
void TBtnBottomDlg5::Clear() {
  chosen_.reset();
  model_->SetRows({});
  OKBtn->setEnabled(false);
}

void TBtnBottomDlg5::ApplyLayout(int layout) {
  const std::optional<musik::ListHeading> heading = musik::ListHeadingOf(layout);
  if (!heading) return;  // any other value leaves caption and heads as they were
  const auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); };
  setWindowTitle(text(heading->caption));
  model_->SetHeads({text(heading->heads[0]), text(heading->heads[1]), text(heading->heads[2])});
}

int TBtnBottomDlg5::ContentWidth(int column) const {
  // Starting from the head's own width keeps the heading readable when every text below it is
  // shorter.
  int width = StringGrid1->horizontalHeader()->sectionSizeHint(column);
  // Short fields repeat: each text is measured once.
  const musik::ListRows& rows = model_->rows();
  // The set compares contents, so 1,000 rows with five different texts cost five measurements. Its
  // views point into the model's text storage, which must not change during this method.
  std::unordered_set<std::string_view> texts;
  for (std::size_t row = 0; row < rows.size(); ++row) texts.insert(rows.text(row, column));
  for (std::string_view text : texts) {
    width = std::max(width, CellWidthFor(StringGrid1, FromCp1252(std::string(text))));
  }
  return width;
}

// All three columns fit the grid's width, so that it never scrolls sideways.
void TBtnBottomDlg5::SizeColumns(int layout) {
  const musik::ListColumns fields = musik::ListColumnsOf(layout);
  // One entry for each column after the title; 0 means that no width has been set yet.
  std::vector<int> widths(musik::kListColumnCount - 1, 0);
  int rest = ColumnAreaWidth(StringGrid1);
  // Art and Jahr are short: their columns are as wide as their head and their texts need.
  for (int column = 1; column < musik::kListColumnCount; ++column) {
    const musik::CardField field = fields[static_cast<std::size_t>(column)];
    if (field != musik::CardField::Art && field != musik::CardField::Jahr) continue;
    const int width = ContentWidth(column);
    widths[static_cast<std::size_t>(column - 1)] = width;
    rest -= width;
  }
  // A long field beside the title gets two fifths of the rest, the title the remainder.
  for (int& width : widths) {
    // Each layout has at most one such long field, so rest need not be reduced here. With an area
    // of 500 and Art 100 wide, rest is 400: Herausgeber gets 160 and the title is left with 240.
    if (width == 0) width = rest * 2 / 5;
  }
  StretchFirstColumn(StringGrid1, widths);
}

int TBtnBottomDlg5::RowOfPosition(int32_t position) const {
  const musik::ListRows& rows = model_->rows();
  // The rows are in index order, the empty row of a list of one value last; in the list of
  // all cards row p shows position p.
  std::size_t card_rows = rows.size();
  while (card_rows > 0 && !rows.HasCard(card_rows - 1)) --card_rows;
  if (position >= 0 && static_cast<std::size_t>(position) < card_rows &&
      rows.position(static_cast<std::size_t>(position)) == position) {
    return position + 1;
  }
  std::size_t low = 0;
  std::size_t high = card_rows;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (rows.position(mid) < position) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < card_rows && rows.position(low) == position ? static_cast<int>(low) + 1 : 0;
}

void TBtnBottomDlg5::ShowRows(int layout, musik::ListRows rows, int32_t current) {
  model_->SetRows(std::move(rows));
  SizeColumns(layout);
  // The current card's row is current; a list without it keeps the row chosen before when the
  // new list has a card there, else the first row.
  const int current_row = RowOfPosition(current);
  const bool keep = current_row == 0 && CardRow(SelectedListRow);
  const int row = current_row != 0 ? current_row : keep ? SelectedListRow : 1;
  const int column = current_row != 0 || keep ? selected_column_ : 0;
  if (row < RowCount()) {
    const QModelIndex current = model_->index(row - 1, column);
    StringGrid1->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    StringGrid1->scrollTo(current, QAbstractItemView::PositionAtCenter);
  }
  OKBtn->setEnabled(CardRow(SelectedListRow));
}

void TBtnBottomDlg5::FillCardList(int layout, const musik::CardDatabase& db, int32_t current) {
  Clear();
  ApplyLayout(layout);
  ShowRows(layout, musik::ListAllCards(db, layout), current);
}

void TBtnBottomDlg5::FillListOfOneValue(int layout, const musik::CardDatabase& db, musik::CardField field,
                                        const std::string& term, int32_t current) {
  Clear();
  ApplyLayout(layout);
  ShowRows(layout, musik::ListOfOneValue(db, layout, field, term), current);
}

int TBtnBottomDlg5::RowCount() const { return model_->rowCount() + 1; }

// Grid row 3 reads model row 2. A row or column outside the grid gives an empty string, because
// the model answers it with an empty value.
QString TBtnBottomDlg5::Cell(int row, int column) const {
  if (row == 0) return model_->headerData(column, Qt::Horizontal).toString();
  return model_->data(model_->index(row - 1, column)).toString();
}

// The exchange empties chosen_, so a second call returns nothing until "Gehe zu" is pressed again.
std::optional<int32_t> TBtnBottomDlg5::TakeChosenPosition() { return std::exchange(chosen_, std::nullopt); }

// Takes the row in grid counting, heading included, and is called for every move of the current
// cell, by the user or by ShowRows.
void TBtnBottomDlg5::StringGrid1SelectCell(int column, int row) {
  SelectedListRow = row;
  selected_column_ = column;
  OKBtn->setEnabled(CardRow(row));
}

void TBtnBottomDlg5::OKBtnClick() {
  if (!CardRow(SelectedListRow)) return;
  // The position is copied out before the dialog closes, so the caller needs only
  // TakeChosenPosition and no access to the rows.
  chosen_ = model_->rows().position(static_cast<std::size_t>(SelectedListRow - 1));
  accept();
}

// chosen_ stays empty as the fill left it, so the caller finds no position and keeps its current
// card.
void TBtnBottomDlg5::CancelBtnClick() { reject(); }
