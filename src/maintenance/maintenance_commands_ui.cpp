#include "maintenance/maintenance_commands_ui.h"

#include <QLineEdit>
#include <algorithm>
#include <array>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/target_database_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "maintenance/card_maintenance.h"
#include "maintenance/file_info_dialog_ui.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

MaintenanceCommands::MaintenanceCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window,
                                         BeginCardEntry begin_entry)
    : card_file_(card_file), platform_(platform), window_(window), begin_entry_(std::move(begin_entry)) {}

TBtnBottomDlg3* MaintenanceCommands::BtnBottomDlg3() {
  if (info_dialog_ == nullptr) info_dialog_ = new TBtnBottomDlg3(window_.window_widget());
  return info_dialog_;
}

void MaintenanceCommands::DeleteCurrentCard() {
  if (!window_.AskQuestion(Utf8("Wollen Sie diesen Datensatz wirklich löschen?"))) return;
  const bool keep_copy = window_.AskQuestion(Utf8("Soll eine Sicherheitskopie erstellt werden?"));
  window_.SetBusy(true);
  const std::optional<int32_t> now_current =
      musik::DeleteCardAt(card_file_.Database, card_file_.CurrentPosition, keep_copy);
  if (!now_current) {
    window_.ShowNotice(Utf8("Achtung!\rEin Datensatz muß in der Datei bestehen bleiben. Löschung nicht möglich!"));
    return;
  }
  card_file_.CurrentPosition = *now_current;
  window_.SetBusy(false);
  window_.ShowCurrentCard();
}

void MaintenanceCommands::Wiederherstellen1Click() {
  if (!musik::SafetyCopyPresent()) {
    window_.ShowNotice(Utf8("Es gibt keine Sicherheitskopie zum Wiederherstellen."));
    return;
  }
  window_.SetBusy(true);
  card_file_.CurrentPosition = musik::RestoreSafetyCopy(card_file_.Database);
  window_.SetBusy(false);
  window_.ShowCurrentCard();
  window_.ShowNotice(Utf8("Datensatz wurde eingefügt."));
}

void MaintenanceCommands::Duplizieren1Click() {
  // The copy is entered in the card's fields, so their page is shown for the focus in Edit1.
  window_.ShowCardPage();
  // The title field holds the whole appended text during this entry; the save cuts the title
  // at its capacity.
  window_.AppendToTitle(Utf8(" (DUPLIKAT)"));
  // A new card's entry, but the fields keep the shown card's values.
  begin_entry_(true);
}

void MaintenanceCommands::Exportieren2Click() {
  const std::optional<musik::CardDatabase> target =
      ChooseTargetDatabase(platform_, window_.window_widget(), card_file_.Database, OpenDatabaseTarget::kRefused);
  if (!target) return;
  window_.SetBusy(true);
  musik::ExportCardTo(card_file_.Database, card_file_.CurrentPosition, *target);
  window_.SetBusy(false);
  window_.ShowCurrentCard();
  window_.ShowNotice(Utf8("Datensatz wurde in neue Datei exportiert."));
}

// The folders and files are only shown; the choice is not used.
void MaintenanceCommands::Verzeichnis1Click() {
  platform_.GetOpenFileName(window_.window_widget(), Utf8("Alle Dateien (*.*)"));
}

void MaintenanceCommands::Lschen1Click() {
  const std::optional<QString> chosen = platform_.GetOpenFileNameCaptioned(
      window_.window_widget(), Utf8("Musikdatenbanken (*.MUS *.mus)"), Utf8("Löschen"));
  if (!chosen || chosen->isEmpty()) return;
  const musik::CardDatabase target = musik::DatabasePathsFor(PickedDatabasePath(*chosen));
  // The open database is recognised by its files, however the chosen name spells them.
  if (!card_file_.Database.mus.empty() && musik::SameDatabase(target, card_file_.Database)) {
    window_.ShowNotice(Utf8("Die aktuelle Datei kann nicht gelöscht werden!"));
    return;
  }
  // What keeps the files is said before the question, in the error box with the file named: a
  // name of which no file exists, or a write-protected file (which keeps all four).
  const auto refuse = [](int code, const std::string& file) {
    throw musik::IoError(code, musik::IoErrorMessage(code) + "\n" + file).About(file);
  };
  const std::array<const std::string*, 4> files = {&target.mus, &target.idx, &target.tag, &target.dat};
  if (std::none_of(files.begin(), files.end(), [](const std::string* f) { return musik::FileExists(*f); })) {
    refuse(musik::kFileNotFound, target.mus);
  }
  for (const std::string* f : files) {
    if (musik::FileExists(*f) && musik::WriteProtected(*f)) refuse(musik::kAccessDenied, *f);
  }
  if (!window_.AskQuestion(Utf8("Ausgewählte Datei wirklich löschen?\n") + PathToQString(target.mus))) return;
  window_.SetBusy(true);
  // A database that was open earlier may still be seen through the scans' kept mappings,
  // which would hold its files and their disk space.
  musik::CardFile::LetGoOfMappings();
  musik::EraseDatabase(target);
  window_.SetBusy(false);
}

void MaintenanceCommands::Info1Click() {
  window_.SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  const int32_t marked = musik::CountMarkedCards(card_file_.Database, last_index);
  window_.SetBusy(false);
  // A long path shows from its start; the whole path is in the field's tip.
  TBtnBottomDlg3& dialog = *BtnBottomDlg3();
  dialog.Edit1->setText(PathToQString(card_file_.Database.mus));
  dialog.Edit1->setCursorPosition(0);
  dialog.Edit1->setToolTip(PathToQString(card_file_.Database.mus));
  dialog.Edit2->setText(QString::number(static_cast<qint64>(last_index) + 1) + QStringLiteral(" / ") +
                        QString::number(marked));
  platform_.RunModal(dialog);
}
