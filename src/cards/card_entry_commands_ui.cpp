#include "cards/card_entry_commands_ui.h"

#include <QString>
#include <optional>

#include "window/card_window_ui.h"
#include "cardfile/card_file.h"
#include "cards/card_save.h"

CardEntryCommands::CardEntryCommands(musik::CardFile& card_file, CardWindow& window, TrackCommand add_track,
                                     TrackCommand edit_track)
    : card_file_(card_file), window_(window), add_track_(std::move(add_track)), edit_track_(std::move(edit_track)) {}

void CardEntryCommands::BitBtn9Click() {
  if (window_.OnTrackListPage()) {
    add_track_();
  } else {
    BeginCardEntry(true);
  }
}

void CardEntryCommands::Neueinfgen1Click() { BitBtn9Click(); }

void CardEntryCommands::Editierungsichern1Click() {
  if (window_.OnTrackListPage()) {
    edit_track_();
  } else {
    BeginCardEntry(false);
  }
}

void CardEntryCommands::BitBtn1Click() { SaveCard(); }
void CardEntryCommands::BitBtn2Click() { AbortCardEntry(); }

void CardEntryCommands::BeginCardEntry(bool new_card, bool keep_fields) {
  if (new_card && !keep_fields) window_.ClearCardFields();
  // A new card is unmarked and has no tracks yet: the page "Titelverz." shows an empty list
  // and the check box is clear. Abort and save show the stored card again.
  if (new_card) {
    card_file_.HeldTracks = {};
    window_.ShowHeldTracks();
    window_.ShowMark(false);
  }
  card_file_.TracksReadInEntry = false;
  card_file_.Mode = new_card ? musik::EntryMode::kNewCard : musik::EntryMode::kEdit;
  window_.SetCardEntryControls(true, true);
}

void CardEntryCommands::SaveCard() {
  if (window_.FieldText(musik::CardField::Titel).isEmpty()) {
    window_.ShowNotice(QString::fromUtf8("Der Titel der CD/MC/LP muß angegeben werden, da sonst eine Sicherung des "
                                         "Datensatzes nicht möglich ist."));
    return;
  }
  window_.SetBusy(true);
  // A failure in the core ends the save here: the window stays in card entry with the input.
  if (card_file_.Mode == musik::EntryMode::kNewCard) {
    card_file_.CurrentPosition =
        musik::StoreNewCard(card_file_.Database, window_.StoredFieldTexts(), card_file_.HeldTracks);
    LeaveCardEntry(false);
  } else if (card_file_.Mode == musik::EntryMode::kEdit) {
    // The card's track list is written with it only when a disc was read into it.
    std::optional<musik::TrackListRecord> tracks;
    if (card_file_.TracksReadInEntry) tracks = card_file_.HeldTracks;
    card_file_.HeldCard =
        musik::StoreEditedCard(card_file_.Database, card_file_.CurrentPosition, window_.StoredFieldTexts(), tracks);
    LeaveCardEntry(true);
  }
  window_.SetBusy(false);
  window_.ShowCurrentCard();
}

void CardEntryCommands::LeaveCardEntry(bool copy_paste_enabled) {
  window_.SetCardEntryControls(false, copy_paste_enabled);
}

// Abort leaves card entry as a save does, with all clipboard buttons off, and shows the
// stored card again; nothing is asked or written.
void CardEntryCommands::AbortCardEntry() {
  LeaveCardEntry(false);
  window_.ShowCurrentCard();
}
