#include "export/export_commands_ui.h"

#include <QLineEdit>
#include <filesystem>
#include <system_error>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "export/export_dialog_ui.h"

namespace {

// The help topic of the menu "&Datei".
constexpr int kFileMenuHelpContext = 100;

}  // namespace

ExportCommands::ExportCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window)
    : card_file_(card_file), platform_(platform), window_(window) {}

TBtnBottomDlg6* ExportCommands::BtnBottomDlg6() {
  if (export_dialog_ != nullptr) return export_dialog_;
  export_dialog_ = new TBtnBottomDlg6(window_.window_widget(), platform_, card_file_.Database);
  // The dialog's requests run while it is shown, through the window's guard.
  QObject::connect(export_dialog_, &TBtnBottomDlg6::exportRequested, export_dialog_,
                   [this](const std::string& target, musik::ExportFormat format) {
                     window_.Run([&] { Export(target, format); });
                   });
  QObject::connect(export_dialog_, &TBtnBottomDlg6::exportRefused, export_dialog_,
                   [this](const QString& notice) { window_.ShowNotice(notice); });
  QObject::connect(export_dialog_, &TBtnBottomDlg6::helpRequested, export_dialog_, [this] {
    window_.Run([this] { platform_.ShowHelp(export_dialog_, window_.CurrentHelpFile(), kFileMenuHelpContext); });
  });
  return export_dialog_;
}

// The database paths reach the dialog from the card file, not through a hand-off file.
void ExportCommands::Exportieren1Click() {
  TBtnBottomDlg6& dialog = *BtnBottomDlg6();
  dialog.Edit1->clear();
  platform_.RunModal(dialog);
}

void ExportCommands::Export(const std::string& target, musik::ExportFormat format) {
  // An existing file is replaced only when the user says so.
  std::error_code ec;
  if (std::filesystem::is_regular_file(target, ec) &&
      !window_.AskQuestion(Utf8("Die Datei existiert schon! Überschreiben?"))) {
    return;
  }
  window_.SetBusy(true);
  // "Abbrechen" ends the export without a file: an older file of the name stays as it was.
  const auto progress = platform_.StartProgress(export_dialog_, QStringLiteral("Exportieren"), true);
  musik::ExportDatabase(card_file_.Database, target, format, progress.get());
  window_.SetBusy(false);
}
