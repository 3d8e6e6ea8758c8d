// TForm1 handlers of card entry and editing on the page "Stammdaten".
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/main_window_ui.h"
#include "cards/card_save.h"

void TForm1::WireCardEntry() {
  OnTriggered("Neueinfgen1", &TForm1::Neueinfgen1Click);
  OnTriggered("Editierungsichern1", &TForm1::Editierungsichern1Click);
  OnClicked(BitBtn9, &TForm1::BitBtn9Click);
  OnClicked(BitBtn1, &TForm1::BitBtn1Click);
  OnClicked(BitBtn2, &TForm1::BitBtn2Click);
  // BitBtn1 is the default button: Enter in a single-line field saves while it is shown.
  // In Memo1 Enter is a line break.
  auto press_default = [this] {
    if (BitBtn1->isVisible() && BitBtn1->isEnabled()) BitBtn1->click();
  };
  for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, ComboBox1->lineEdit(), ComboBox2->lineEdit()}) {
    connect(e, &QLineEdit::returnPressed, this, press_default);
  }
}

void TForm1::BitBtn9Click() {
  if (OnTrackListPage()) {
    AddTrack();
  } else {
    BeginCardEntry(true);
  }
}

void TForm1::Neueinfgen1Click() { BitBtn9Click(); }

void TForm1::Editierungsichern1Click() {
  if (OnTrackListPage()) {
    EditTrack();
  } else {
    BeginCardEntry(false);
  }
}

void TForm1::BitBtn1Click() { SaveCard(); }
void TForm1::BitBtn2Click() { AbortCardEntry(); }

void TForm1::BeginCardEntry(bool new_card) {
  DisableCommandsForCardEntry();
  if (new_card) ClearCardFields();
  card_file_.Mode = new_card ? musik::EntryMode::kNewCard : musik::EntryMode::kEdit;
  BitBtn3->setEnabled(false);
  BitBtn4->setEnabled(false);
  for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8}) b->setEnabled(true);
  BitBtn1->show();
  BitBtn2->show();
  for (QWidget* field : CardFieldControls()) field->setEnabled(true);
  Edit1->setFocus();
}

void TForm1::SaveCard() {
  if (Edit1->text().isEmpty()) {
    ShowNotice(QString::fromUtf8("Der Titel der CD/MC/LP muß angegeben werden, da sonst eine Sicherung des "
                                 "Datensatzes nicht möglich ist."));
    return;
  }
  SetBusy(true);
  // A failure in the core ends the save here: the window stays in card entry with the input.
  if (card_file_.Mode == musik::EntryMode::kNewCard) {
    card_file_.CurrentPosition = musik::StoreNewCard(card_file_.Database, StoredFieldTexts());
    LeaveCardEntry(false);
  } else if (card_file_.Mode == musik::EntryMode::kEdit) {
    card_file_.HeldCard = musik::StoreEditedCard(card_file_.Database, card_file_.CurrentPosition, StoredFieldTexts());
    LeaveCardEntry(true);
  }
  ComboBox2->setEnabled(false);
  SetBusy(false);
  ShowCurrentCard();
}

void TForm1::LeaveCardEntry(bool copy_paste_enabled) {
  EnableCommandsAfterCardEntry();
  BitBtn3->setEnabled(true);
  BitBtn4->setEnabled(true);
  BitBtn6->setEnabled(false);
  BitBtn7->setEnabled(copy_paste_enabled);
  BitBtn8->setEnabled(copy_paste_enabled);
  // The focus leaves the fields before they are disabled, for the new-card button: Qt would
  // otherwise pass it on to the first tool-bar button, which creates a database on a space.
  // Given as by a key, so that the button shows its focus frame.
  BitBtn9->setFocus(Qt::ShortcutFocusReason);
  BitBtn1->hide();
  BitBtn2->hide();
  // A duplicate's title may have been longer during its entry.
  Edit1->setMaxLength(static_cast<int>(musik::CardFieldLayout(musik::CardField::Titel).capacity));
  // ComboBox2 is disabled by the caller (SaveCard after the save, AbortCardEntry at once).
  for (QWidget* field : CardFieldControls()) {
    if (field != ComboBox2) field->setEnabled(false);
  }
}

// Abort leaves card entry as a save does, with all clipboard buttons off, and shows the
// stored card again; nothing is asked or written.
void TForm1::AbortCardEntry() {
  LeaveCardEntry(false);
  ComboBox2->setEnabled(false);
  ShowCurrentCard();
}
