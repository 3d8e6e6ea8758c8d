#include "tools/import_dialog_ui.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "window/dialog_look_ui.h"
#include "window/text_ui.h"
#include "tools/field_names.h"

namespace {

template <class Widget>
Widget* Named(Widget* w, const QString& name, const char* hint = nullptr) {
  w->setObjectName(name);
  if (hint != nullptr) {
    w->setToolTip(Utf8(hint));
    w->setStatusTip(Utf8(hint));
  }
  return w;
}

QString FormatName(musik::ImportFormat format) {
  switch (format) {
    case musik::ImportFormat::kOwnExport: return Utf8("Eigener Export");
    case musik::ImportFormat::kRecordDatabase: return Utf8("Sammlungsexport der Plattendatenbank");
    case musik::ImportFormat::kCollectionManager: return Utf8("Sammlungsprogramm (CSV)");
    case musik::ImportFormat::kOwnColumns: return Utf8("Eigene Spalten");
  }
  return {};
}

// The rows of the preview, read from the reading when they are shown: a hundred thousand rows
// cost no texts until they are scrolled to.
class PreviewModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetPreview(const ImportPreview* preview) {
    beginResetModel();
    preview_ = preview;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() || preview_ == nullptr ? 0 : static_cast<int>(preview_->reading.cards.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kHeadings[] = {"Titel", "Herausgeber", "Jahr", "Art", "Stücke", "Status"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6) {
      return Utf8(kHeadings[section]);
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (preview_ == nullptr || !index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const musik::ImportedCardView c = preview_->reading.cards[row];
    const QString& warnings = preview_->warnings[row];
    if (role == Qt::ToolTipRole) return index.column() == 5 && !warnings.isEmpty() ? QVariant(warnings) : QVariant();
    if (role == Qt::TextAlignmentRole && index.column() == 4) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0: return FromCp1252(c.card[musik::CardField::Titel]);
      case 1: return FromCp1252(c.card[musik::CardField::Herausgeber]);
      case 2: return FromCp1252(c.card[musik::CardField::Jahr]);
      case 3: return FromCp1252(c.card[musik::CardField::Art]);
      case 4: return static_cast<int>(c.tracks.size());
      default: return ImportDialog::StatusText(preview_->duplicate[row], !warnings.isEmpty());
    }
  }

 private:
  const ImportPreview* preview_ = nullptr;
};

}  // namespace

QString ImportDialog::StatusText(bool duplicate, bool cut) {
  return duplicate ? Utf8("doppelt") : cut ? Utf8("gekürzt") : Utf8("neu");
}

ImportDialog::ImportDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ImportDialog"));
  setWindowTitle(Utf8("Importieren..."));
  setFixedSize(820, 560);
  setFont(DesignFont(11, true));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  Label1 = Named(new QLabel(this), QStringLiteral("Label1"));
  top->addWidget(Label1, 1);
  Label3 = Named(new QLabel(Utf8("&Trennzeichen:"), this), QStringLiteral("Label3"));
  ComboBox1 = Named(new QComboBox(this), QStringLiteral("ComboBox1"), "Das Zeichen zwischen den Spalten der Datei.");
  ComboBox1->addItem(Utf8("TAB"), int('\t'));
  ComboBox1->addItem(Utf8("Semikolon (;)"), int(';'));
  ComboBox1->addItem(Utf8("Komma (,)"), int(','));
  ComboBox1->setAccessibleName(Utf8("Trennzeichen"));
  Label3->setBuddy(ComboBox1);
  Label4 = Named(new QLabel(Utf8("&Zeichensatz:"), this), QStringLiteral("Label4"));
  ComboBox2 = Named(new QComboBox(this), QStringLiteral("ComboBox2"), "Der Zeichensatz, in dem die Datei geschrieben ist.");
  ComboBox2->addItem(Utf8("UTF-8"), int(musik::TextEncoding::kUtf8));
  ComboBox2->addItem(Utf8("Windows-1252"), int(musik::TextEncoding::kCp1252));
  ComboBox2->addItem(Utf8("UTF-16 LE"), int(musik::TextEncoding::kUtf16Le));
  ComboBox2->addItem(Utf8("UTF-16 BE"), int(musik::TextEncoding::kUtf16Be));
  ComboBox2->setAccessibleName(Utf8("Zeichensatz"));
  Label4->setBuddy(ComboBox2);
  for (QWidget* w : std::initializer_list<QWidget*>{Label3, ComboBox1, Label4, ComboBox2}) top->addWidget(w);
  layout->addLayout(top);

  TableView1 = Named(new QTableView(this), QStringLiteral("TableView1"));
  model_ = new PreviewModel(TableView1);
  TableView1->setModel(model_);
  TableView1->setAccessibleName(Utf8("Vorschau"));
  TableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TableView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableView1->setTabKeyNavigation(false);
  TableView1->setWordWrap(false);
  TableView1->verticalHeader()->setDefaultSectionSize(20);
  TableView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  TableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  const int widths[] = {270, 200, 50, 50, 60, 80};
  for (int i = 0; i < 6; ++i) TableView1->setColumnWidth(i, widths[i]);
  TableView1->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(TableView1, 1);

  GroupBox1 = Named(new QGroupBox(Utf8(" Spalten der Datei "), this), QStringLiteral("GroupBox1"));
  auto* group_layout = new QVBoxLayout(GroupBox1);
  ScrollArea1 = Named(new QScrollArea(GroupBox1), QStringLiteral("ScrollArea1"));
  ScrollArea1->setWidgetResizable(true);
  ScrollArea1->setFixedHeight(74);
  ScrollArea1->setFocusPolicy(Qt::NoFocus);
  ScrollArea1->setFrameShape(QFrame::NoFrame);
  group_layout->addWidget(ScrollArea1);
  layout->addWidget(GroupBox1);

  auto* bottom = new QHBoxLayout;
  CheckBox1 = Named(new QCheckBox(Utf8("&Doppelte überspringen"), this), QStringLiteral("CheckBox1"),
                    "Zeilen, deren Titel und Herausgeber schon auf einer Karte stehen, nicht importieren.");
  CheckBox1->setChecked(true);
  bottom->addWidget(CheckBox1);
  Label2 = Named(new QLabel(this), QStringLiteral("Label2"));
  bottom->addWidget(Label2, 1);
  auto button = [this, bottom](const char* name, const char* text, const char* hint) {
    auto* b = Named(new QPushButton(Utf8(text), this), Utf8(name), hint);
    b->setFixedSize(100, 27);
    b->setAccessibleName(QString(Utf8(text)).remove(QChar('&')));
    bottom->addWidget(b);
    return b;
  };
  OKBtn = button("OKBtn", "&Importieren", "Fügt die Zeilen als neue Karten ein.");
  CancelBtn = button("CancelBtn", "Abbruch", "Bricht die Funktion ab.");
  HelpBtn = button("HelpBtn", "&Hilfe", "Ruft das Hilfesystem auf.");
  OKBtn->setDefault(true);
  layout->addLayout(bottom);

  const auto changed = [this] {
    if (filling_) return;
    emit optionsChanged(ChosenOptions());
  };
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this, changed] {
    if (filling_) return;
    // Another separator splits the header anew: its columns are guessed again.
    musik::ImportOptions options = ChosenOptions();
    options.columns.reset();
    emit optionsChanged(options);
  });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, changed);
  connect(OKBtn, &QPushButton::clicked, this, [this] { emit importRequested(CheckBox1->isChecked()); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &ImportDialog::helpRequested);
  HelpOnF1(this, HelpBtn);
}

void ImportDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
  TableView1->setFocus();
}

void ImportDialog::BuildColumnBoxes(const std::vector<std::string>& header) {
  delete ScrollArea1->takeWidget();
  ColumnBoxes.clear();
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  for (std::size_t i = 0; i < header.size(); ++i) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* heading = new QLabel(strip);
    const QString name = FromCp1252(header[i]).trimmed();
    heading->setText(heading->fontMetrics().elidedText(name.isEmpty() ? QStringLiteral("(leer)") : name,
                                                       Qt::ElideRight, 140));
    heading->setToolTip(name);
    auto* box = Named(new QComboBox(strip), QStringLiteral("Spalte%1").arg(i + 1));
    box->setFixedWidth(150);
    box->addItem(Utf8("(nicht übernehmen)"), musik::kColumnUnused);
    for (int f = 0; f < musik::kColumnTracks; ++f) box->addItem(Utf8(musik::kCardFieldNames[f]), f);
    box->addItem(Utf8("Titelverzeichnis (Titel|…)"), musik::kColumnTracks);
    box->setAccessibleName(QStringLiteral("Spalte %1: %2").arg(i + 1).arg(name));
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_) emit optionsChanged(ChosenOptions());
    });
    column->addWidget(heading);
    column->addWidget(box);
    row->addLayout(column);
    ColumnBoxes.push_back(box);
  }
  row->addStretch(1);
  // The headings right above their drop-downs; the room below is for the scroll bar of many columns.
  row->setAlignment(Qt::AlignTop);
  ScrollArea1->setWidget(strip);
  shown_header_ = header;
  SetTabOrder();
}

void ImportDialog::SetTabOrder() {
  // The table, the drop-downs, the check box, the buttons.
  std::vector<QWidget*> order = {TableView1, ComboBox1, ComboBox2};
  order.insert(order.end(), ColumnBoxes.begin(), ColumnBoxes.end());
  order.insert(order.end(), {CheckBox1, OKBtn, CancelBtn, HelpBtn});
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void ImportDialog::ShowPreview(const QString& file_name, const ImportPreview& preview) {
  filling_ = true;
  const musik::ImportLayout& layout = preview.layout;
  Label1->setText(Utf8("Format: ") + FormatName(preview.reading.format));
  Label1->setToolTip(file_name);
  ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(int(layout.separator))));
  ComboBox2->setCurrentIndex(std::max(0, ComboBox2->findData(int(layout.encoding))));
  const bool own = preview.reading.format == musik::ImportFormat::kOwnColumns;
  GroupBox1->setVisible(own);
  if (!own) {
    if (!ColumnBoxes.empty()) BuildColumnBoxes({});
  } else {
    if (layout.header != shown_header_ || ColumnBoxes.size() != layout.header.size()) BuildColumnBoxes(layout.header);
    for (std::size_t i = 0; i < ColumnBoxes.size() && i < layout.columns.size(); ++i) {
      ColumnBoxes[i]->setCurrentIndex(std::max(0, ColumnBoxes[i]->findData(layout.columns[i])));
    }
  }
  static_cast<PreviewModel*>(model_)->SetPreview(&preview);
  long fresh = 0, doubled = 0, cut = 0;
  for (std::size_t i = 0; i < preview.duplicate.size(); ++i) {
    if (preview.duplicate[i]) ++doubled;
    else if (!preview.warnings[i].isEmpty()) ++cut;
    else ++fresh;
  }
  Label2->setText(Utf8("%1 neu, %2 doppelt, %3 gekürzt").arg(fresh).arg(doubled).arg(cut));
  filling_ = false;
}

void ImportDialog::ForgetPreview() { static_cast<PreviewModel*>(model_)->SetPreview(nullptr); }

musik::ImportOptions ImportDialog::ChosenOptions() const {
  musik::ImportOptions options;
  options.separator = static_cast<char>(ComboBox1->currentData().toInt());
  options.encoding = static_cast<musik::TextEncoding>(ComboBox2->currentData().toInt());
  if (!ColumnBoxes.empty()) {
    musik::ColumnAssignment columns;
    for (const QComboBox* box : ColumnBoxes) columns.push_back(box->currentData().toInt());
    options.columns = std::move(columns);
  }
  return options;
}
