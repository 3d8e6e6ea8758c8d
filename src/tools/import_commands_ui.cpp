#include "tools/import_commands_ui.h"

#include <QFileInfo>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"

namespace {

// The help topic of the import dialog.
constexpr int kImportHelpContext = 103;

// The warnings of each card, from the reading's "Zeile n: ..." lines.
std::vector<QString> WarningsByCard(const musik::ImportReading& reading) {
  std::vector<QString> out(reading.cards.size());
  std::size_t card = 0;
  for (const std::string& warning : reading.warnings) {
    const int line = std::atoi(warning.c_str() + 6);  // after "Zeile "
    while (card < reading.cards.size() && reading.cards[card].line < line) ++card;
    if (card == reading.cards.size()) break;
    if (reading.cards[card].line != line) continue;  // a line that gave no card
    QString& text = out[card];
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + Utf8(warning);
  }
  return out;
}

}  // namespace

ImportCommands::ImportCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window)
    : card_file_(card_file), platform_(platform), window_(window) {}

ImportDialog* ImportCommands::Dialog() {
  if (dialog_ != nullptr) return dialog_;
  dialog_ = new ImportDialog(window_.window_widget());
  QObject::connect(dialog_, &ImportDialog::optionsChanged, dialog_, [this](const musik::ImportOptions& options) {
    window_.Run([&] {
      if (ReadPreview(options)) dialog_->ShowPreview(PathToQString(path_), preview_);
    });
  });
  QObject::connect(dialog_, &ImportDialog::importRequested, dialog_,
                   [this](bool skip) { window_.Run([&] { Import(skip); }); });
  QObject::connect(dialog_, &ImportDialog::helpRequested, dialog_, [this] {
    window_.Run([this] { platform_.ShowHelp(dialog_, window_.CurrentHelpFile(), kImportHelpContext); });
  });
  return dialog_;
}

void ImportCommands::Importieren1Click() {
  const std::optional<QString> chosen =
      platform_.GetOpenFileName(window_.window_widget(), Utf8("Textdateien (*.txt *.csv *.asc *.tab);;Alle Dateien (*)"));
  if (!chosen || chosen->isEmpty()) return;
  path_ = PathFromQString(*chosen);
  if (!ReadPreview({})) return;
  ImportDialog& dialog = *Dialog();
  dialog.ShowPreview(*chosen, preview_);
  platform_.RunModal(dialog);
  // The rows are not kept after the dialog.
  dialog.ForgetPreview();
  preview_ = {};
}

bool ImportCommands::ReadPreview(const musik::ImportOptions& options) {
  window_.SetBusy(true);
  ImportPreview preview;
  try {
    try {
      preview.reading = musik::ReadImportFileAs(path_, options, &preview.layout);
    } catch (const musik::ImportError&) {
      // Columns that no longer fit the header (read with another encoding): guessed anew.
      if (!options.columns) throw;
      musik::ImportOptions guessed = options;
      guessed.columns.reset();
      preview.reading = musik::ReadImportFileAs(path_, guessed, &preview.layout);
    }
  } catch (const musik::ImportError& e) {
    window_.SetBusy(false);
    window_.ShowNotice(QFileInfo(PathToQString(path_)).fileName() + QStringLiteral(": ") + Utf8(e.what()));
    return false;
  } catch (const musik::IoError& e) {
    throw musik::IoError(e).About(path_);
  }
  preview.duplicate = musik::FindDuplicates(card_file_.Database, preview.reading.cards);
  preview.warnings = WarningsByCard(preview.reading);
  preview_ = std::move(preview);
  window_.SetBusy(false);
  return true;
}

void ImportCommands::Import(bool skip_duplicates) {
  const musik::ImportedCards& all = preview_.reading.cards;
  if (preview_.reading.format == musik::ImportFormat::kOwnColumns &&
      std::find(preview_.layout.columns.begin(), preview_.layout.columns.end(),
                static_cast<int>(musik::CardField::Titel)) == preview_.layout.columns.end()) {
    window_.ShowNotice(Utf8("Keine Spalte ist dem Titel zugeordnet."));
    return;
  }
  window_.SetBusy(true);
  const musik::CardDatabase& db = card_file_.Database;
  const int32_t first_record = musik::FileExists(db.tag) ? musik::NextFreeRecordNumber(db) : 0;
  const bool skipping = skip_duplicates && std::find(preview_.duplicate.begin(), preview_.duplicate.end(), true) !=
                                               preview_.duplicate.end();
  std::size_t imported = 0;
  try {
    // "Abbrechen" ends the import before anything is written; the preview keeps every row.
    const auto progress = platform_.StartProgress(dialog_, Utf8("Importieren"), true);
    const auto total = static_cast<int64_t>(all.size());
    musik::ReportProgress(progress.get(), 0, total);
    // Without the duplicates: a copy of the compact cards with those rows taken out.
    std::optional<musik::ImportedCards> kept;
    if (skipping) {
      kept.emplace(all);
      kept->Remove(preview_.duplicate);
    }
    if (progress != nullptr && !progress->Step(total, total)) throw musik::Cancelled();
    musik::ImportCards(db, kept ? *kept : all, false);
    imported = kept ? kept->size() : all.size();
  } catch (const musik::Cancelled&) {
    window_.SetBusy(false);
    return;
  }
  dialog_->accept();
  const QString done = QStringLiteral("%1 Karten importiert.").arg(imported);
  if (imported > 0) {
    // The first imported card: the entry of its record number.
    const musik::IndexImage image = musik::ReadIndexImage(db);
    for (int32_t position = 0; position <= image.last_index; ++position) {
      const uint8_t* entry = image.records.data() + static_cast<std::size_t>(position) * musik::IndexEntry::kSize;
      if (musik::GetInt32(entry + musik::IndexEntry::kRecordNumberOffset) == first_record) {
        card_file_.CurrentPosition = position;
        break;
      }
    }
    window_.ShowCurrentCard();
  }
  window_.SetBusy(false);
  window_.ShowStatusText(done);
  window_.ShowNotice(done);
}
