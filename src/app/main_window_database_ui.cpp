// TForm1's open database: naming it in the caption, opening it at a card, and the window of no
// open database that a failed open leaves.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/main_window_ui.h"
#include "window/text_ui.h"
#include "cards/track_list_commands_ui.h"
#include "store/card_database.h"
#include "store/io_error.h"
#include "store/record_file.h"

namespace {

// The error box of a failed open: the error's message, the file it is about on a second line,
// and where the repair mends the damage the command that does it: a file too short for what
// the others name, a .TAG out of range, and a missing .IDX, .TAG or .DAT beside the card file
// (rebuilt from it). A missing card file is beyond the repair.
std::string OpenFailureText(const musik::IoError& e, const musik::CardDatabase& db) {
  std::string text = e.what();
  if (!e.path().empty()) text += "\n" + e.path();
  const bool rebuilt = e.code() == musik::kFileNotFound && musik::FileExists(db.mus) &&
                       (e.path() == db.idx || e.path() == db.tag || e.path() == db.dat);
  if (e.code() == musik::kReadPastEof || rebuilt) text += "\nAbhilfe: musik repair \"" + db.mus + "\"";
  return text;
}

}  // namespace

void TForm1::SetDatabasePaths(const std::string& mus_path) {
  card_file_.Open(mus_path);
  setWindowTitle(PathToQString(mus_path) + Utf8(kProgramTitle));
}

void TForm1::OpenDatabaseAt(const std::string& mus_path, int32_t position) {
  OpenShownDatabase(mus_path);
  try {
    SetBusy(true);
    const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
    card_file_.CurrentPosition = position >= 0 && position <= last_index ? position : 0;
    ShowCurrentCard();
  } catch (const musik::IoError& e) {
    const musik::CardDatabase failed = card_file_.Database;
    ShowNoDatabase();
    throw musik::IoError(e.code(), OpenFailureText(e, failed)).About(e.path());
  }
}

void TForm1::ShowNoDatabase() {
  card_file_.Close();
  setWindowTitle(QStringLiteral("[Unbenannt]") + Utf8(kProgramTitle) + QStringLiteral(" "));
  ClearCardFields();
  CheckBox1->setChecked(false);
  track_list_->FillTrackGrid(true);
  Label10->setText(QStringLiteral("1/1"));
  DisableDatabaseCommands();
  SetBusy(false);
}
