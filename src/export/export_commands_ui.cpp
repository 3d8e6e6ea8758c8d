#include "export/export_commands_ui.h"

#include <QLineEdit>

#include "app/card_window_ui.h"
#include "app/platform_ui.h"
#include "cardfile/card_file.h"
#include "export/export_dialog_ui.h"

namespace {

// The help topic of the menu "&Datei".
constexpr int kFileMenuHelpContext = 100;

}  // namespace

ExportCommands::ExportCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window)
    : card_file_(card_file), platform_(platform), window_(window) {
  BtnBottomDlg6 = new TBtnBottomDlg6(window_.window_widget(), platform_, card_file_.Database);
  // The dialog's requests run while it is shown, through the window's guard.
  QObject::connect(BtnBottomDlg6, &TBtnBottomDlg6::exportRequested, BtnBottomDlg6,
                   [this](const std::string& target, musik::ExportFormat format) {
                     window_.Run([&] { Export(target, format); });
                   });
  QObject::connect(BtnBottomDlg6, &TBtnBottomDlg6::exportRefused, BtnBottomDlg6,
                   [this](const QString& notice) { window_.ShowNotice(notice); });
  QObject::connect(BtnBottomDlg6, &TBtnBottomDlg6::helpRequested, BtnBottomDlg6, [this] {
    window_.Run([this] { platform_.ShowHelp(BtnBottomDlg6, window_.CurrentHelpFile(), kFileMenuHelpContext); });
  });
}

// The database paths reach the dialog from the card file, not through a hand-off file.
void ExportCommands::Exportieren1Click() {
  BtnBottomDlg6->Edit1->clear();
  platform_.RunModal(*BtnBottomDlg6);
}

void ExportCommands::Export(const std::string& target, musik::ExportFormat format) {
  window_.SetBusy(true);
  // "Abbrechen" ends the export without a file: an older file of the name stays as it was.
  const auto progress = platform_.StartProgress(BtnBottomDlg6, QStringLiteral("Exportieren"), true);
  musik::ExportDatabase(card_file_.Database, target, format, progress.get());
  window_.SetBusy(false);
}
