// ImportCommands: "I&mportieren..." in the menu "&Datei": a text file chosen, its rows shown in
// the import dialog as they would become cards, and added to the open database in one change.
#pragma once

#include <QString>
#include <string>

#include "tools/import_dialog_ui.h"

class CardWindow;
class Platform;
namespace musik {
class CardFile;
}

class ImportCommands {
 public:
  ImportCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window);

  // The file dialog, then the import dialog on the chosen file.
  void Importieren1Click();

  // The import dialog, created on first use and kept for the rest of the run; "Doppelte
  // überspringen" stays as last set.
  ImportDialog* Dialog();

 private:
  // Reads the chosen file with the options into the preview; false (with the notice shown)
  // when it cannot be imported.
  bool ReadPreview(const musik::ImportOptions& options);
  // "Importieren": the rows (without the duplicates when they are skipped) as new cards.
  void Import(bool skip_duplicates);

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  ImportDialog* dialog_ = nullptr;
  std::string path_;
  ImportPreview preview_;
};
