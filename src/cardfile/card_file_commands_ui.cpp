#include "cardfile/card_file_commands_ui.h"

#include <optional>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/target_database_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "cards/card_save.h"
#include "store/card_database.h"
#include "store/index.h"

CardFileCommands::CardFileCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window)
    : card_file_(card_file), platform_(platform), window_(window) {}

// ---- Naming and opening a database ----

void CardFileCommands::NameNewDatabase() {
  const std::optional<musik::CardDatabase> target =
      ChooseTargetDatabase(platform_, window_.window_widget(), card_file_.Database, OpenDatabaseTarget::kAllowed);
  if (!target) return;
  // A name whose files exist keeps them: it is shown as opening it would, at its first card.
  if (!musik::IsNewDatabase(*target)) {
    window_.OpenDatabaseAt(target->mus, 0);
    return;
  }
  window_.OpenShownDatabase(target->mus);
  // A name without files has no card to show: nothing of the last database stays on screen,
  // and paging stays off until the first card is saved.
  window_.ShowEmptyDatabase();
}

void CardFileCommands::NeueDateianlegen1Click() { NameNewDatabase(); }
void CardFileCommands::BitBtn3Click() { NameNewDatabase(); }

void CardFileCommands::OpenDatabase() {
  const std::optional<QString> chosen =
      platform_.GetOpenFileName(window_.window_widget(), Utf8("Musikdatenbanken (*.MUS *.mus)"));
  if (!chosen || chosen->isEmpty()) return;
  window_.OpenDatabaseAt(PickedDatabasePath(*chosen), 0);
}

void CardFileCommands::Auswhlen1Click() { OpenDatabase(); }
void CardFileCommands::BitBtn4Click() { OpenDatabase(); }

// ---- Paging ----

void CardFileCommands::BitBtn11Click() {
  card_file_.CurrentPosition = 0;
  window_.ShowCurrentCard();
}
void CardFileCommands::ErsteKarte1Click() { BitBtn11Click(); }

void CardFileCommands::BitBtn12Click() {
  card_file_.CurrentPosition = card_file_.CurrentPosition - 1;
  window_.ShowCurrentCard();
}
void CardFileCommands::Zurckblttern1Click() { BitBtn12Click(); }

void CardFileCommands::BitBtn13Click() {
  card_file_.CurrentPosition = card_file_.CurrentPosition + 1;
  window_.ShowCurrentCard();
}
void CardFileCommands::Vorwrtsblttern1Click() { BitBtn13Click(); }

void CardFileCommands::BitBtn14Click() {
  // LastIndex is itself a 0-based position: it is 0 after the first card is saved and 2 after the
  // third.
  card_file_.CurrentPosition = musik::ReadLastIndex(card_file_.Database);
  window_.ShowCurrentCard();
}
void CardFileCommands::LetzteKarte1Click() { BitBtn14Click(); }

// ---- Pages and field jumps ----

void CardFileCommands::Titelverzeichnis1Click() { window_.ShowCardPage(); }
void CardFileCommands::Bemerkung1Click() { window_.ShowTrackListPage(); }
void CardFileCommands::Titel1Click() { window_.JumpToField(musik::CardField::Titel); }
void CardFileCommands::Autor1Click() { window_.JumpToField(musik::CardField::Herausgeber); }
void CardFileCommands::Sachgebiet1Click() { window_.JumpToField(musik::CardField::Bemerkung); }
