// TForm1 handlers of card file maintenance: delete and restore, duplicate and export a card,
// the directory, erasing a database and the file info.
#include <QLineEdit>
#include <QTabWidget>
#include <functional>

#include "app/main_window_ui.h"
#include "app/platform_ui.h"
#include "app/target_database_ui.h"
#include "app/text_ui.h"
#include "maintenance/card_maintenance.h"
#include "maintenance/file_info_dialog_ui.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace {

QString Utf8(const char* s) { return QString::fromUtf8(s); }

// Runs a command on files that another copy of the program may hold (another database, the
// safety copy); when it holds them, the notice says so and nothing is written. Returns whether
// the command ran.
bool RunUnlessBusy(TForm1& form, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const musik::DatabaseBusy&) {
    form.ShowNotice(Utf8(musik::kDatabaseBusyNotice));
    return false;
  }
}

}  // namespace

void TForm1::WireMaintenance() {
  BtnBottomDlg3 = new TBtnBottomDlg3(this);
  OnTriggered("Wiederherstellen1", &TForm1::Wiederherstellen1Click);
  OnTriggered("Duplizieren1", &TForm1::Duplizieren1Click);
  OnTriggered("Exportieren2", &TForm1::Exportieren2Click);
  OnTriggered("Verzeichnis1", &TForm1::Verzeichnis1Click);
  OnTriggered("Lschen1", &TForm1::Lschen1Click);
  OnTriggered("Info1", &TForm1::Info1Click);
}

// Lschen2Click and BitBtn10Click on the page "Stammdaten".
void TForm1::DeleteCurrentCard() {
  if (!AskQuestion(Utf8("Wollen Sie diesen Datensatz wirklich löschen?"))) return;
  const bool keep_copy = AskQuestion(Utf8("Soll eine Sicherheitskopie erstellt werden?"));
  SetBusy(true);
  std::optional<int32_t> now_current;
  if (!RunUnlessBusy(*this, [&] { now_current = musik::DeleteCardAt(card_file_.Database, card_file_.CurrentPosition, keep_copy); })) return;
  if (!now_current) {
    ShowNotice(Utf8("Achtung!\rEin Datensatz muß in der Datei bestehen bleiben. Löschung nicht möglich!"));
    return;
  }
  card_file_.CurrentPosition = *now_current;
  SetBusy(false);
  ShowCurrentCard();
}

void TForm1::Wiederherstellen1Click() {
  bool present = false;
  if (!RunUnlessBusy(*this, [&] { present = musik::SafetyCopyPresent(); })) return;
  if (!present) {
    ShowNotice(Utf8("Es gibt keine Sicherheitskopie zum Wiederherstellen."));
    return;
  }
  SetBusy(true);
  if (!RunUnlessBusy(*this, [&] { card_file_.CurrentPosition = musik::RestoreSafetyCopy(card_file_.Database); })) return;
  SetBusy(false);
  ShowCurrentCard();
  ShowNotice(Utf8("Datensatz wurde eingefügt."));
}

void TForm1::Duplizieren1Click() {
  DisableDatabaseCommands();
  // The copy is entered in the card's fields, so their page is shown for the focus in Edit1.
  TabbedNotebook1->setCurrentIndex(0);
  // The field holds the whole appended text during this entry (card entry ends by setting
  // its length back); the save cuts the title at its capacity.
  const QString suffix = Utf8(" (DUPLIKAT)");
  Edit1->setMaxLength(static_cast<int>(musik::CardFieldLayout(musik::CardField::Titel).capacity) + suffix.size());
  Edit1->setText(Edit1->text() + suffix);
  // The controls as for a new card, but the fields keep the shown card's values.
  BeginCardEntry(false);
  card_file_.Mode = musik::EntryMode::kNewCard;
}

void TForm1::Exportieren2Click() {
  const std::optional<musik::CardDatabase> target =
      ChooseTargetDatabase(platform(), this, card_file_.Database, OpenDatabaseTarget::kRefused);
  if (!target) return;
  SetBusy(true);
  if (!RunUnlessBusy(*this, [&] { musik::ExportCardTo(card_file_.Database, card_file_.CurrentPosition, *target); })) return;
  SetBusy(false);
  ShowCurrentCard();
  ShowNotice(Utf8("Datensatz wurde in neue Datei exportiert."));
}

// The folders and files are only shown; the choice is not used.
void TForm1::Verzeichnis1Click() { platform().GetOpenFileName(this, Utf8("Alle Dateien (*.*)")); }

void TForm1::Lschen1Click() {
  const std::optional<QString> chosen = platform().GetOpenFileName(this, Utf8("Musikdatenbanken (*.MUS *.mus)"));
  if (!chosen || chosen->isEmpty()) return;
  const musik::CardDatabase target = musik::DatabasePathsFor(musik::OpenDatabasePath(PathFromQString(*chosen)));
  // The open database is recognised by its files, however the chosen name spells them.
  if (!card_file_.Database.mus.empty() && musik::SameDatabase(target, card_file_.Database)) {
    ShowNotice(Utf8("Die aktuelle Datei kann nicht gelöscht werden!"));
    return;
  }
  if (!AskQuestion(Utf8("Ausgewählte Datei wirklich löschen?"))) return;
  SetBusy(true);
  // A database that was open earlier may still be seen through the scans' kept mappings,
  // which would hold its files and their disk space.
  musik::CardFile::LetGoOfMappings();
  if (!RunUnlessBusy(*this, [&] { musik::EraseDatabase(target); })) return;
  SetBusy(false);
}

void TForm1::Info1Click() {
  SetBusy(true);
  const int32_t last_index = musik::ReadLastIndex(card_file_.Database);
  const int32_t marked = musik::CountMarkedCards(card_file_.Database, last_index);
  SetBusy(false);
  // A long path shows from its start; the whole path is in the field's tip.
  BtnBottomDlg3->Edit1->setText(PathToQString(card_file_.Database.mus));
  BtnBottomDlg3->Edit1->setCursorPosition(0);
  BtnBottomDlg3->Edit1->setToolTip(PathToQString(card_file_.Database.mus));
  BtnBottomDlg3->Edit2->setText(QString::number(static_cast<qint64>(last_index) + 1) + QStringLiteral(" / ") +
                                QString::number(marked));
  platform().RunModal(*BtnBottomDlg3);
}
