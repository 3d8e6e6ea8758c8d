// ExportCommands: "Exportieren..." in the menu "&Datei": the export dialog and the ASCII
// export of the open database it asks for.
#pragma once

#include <string>

#include "export/export_writer.h"

class CardWindow;
class Platform;
class TBtnBottomDlg6;
namespace musik {
class CardFile;
}

class ExportCommands {
 public:
  ExportCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window);

  // Empties the dialog's file name and shows it; its OK button runs the export.
  void Exportieren1Click();

  // The export dialog, created on first use and kept for the rest of the run; the separator
  // and the quoting stay as last set.
  TBtnBottomDlg6* BtnBottomDlg6();

 private:
  TBtnBottomDlg6* export_dialog_ = nullptr;

  // Writes the open database's cards to `target` in the chosen variant.
  void Export(const std::string& target, musik::ExportFormat format);

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
};
