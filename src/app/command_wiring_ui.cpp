// The wiring of the subsystems' commands: each commands class is created once with the card
// file, the platform and the window, and its handlers are connected to their menu items and
// buttons by name.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/main_window_ui.h"
#include "cardfile/card_file_commands_ui.h"
#include "cards/card_entry_commands_ui.h"
#include "cards/track_list_commands_ui.h"
#include "export/export_commands_ui.h"
#include "tools/import_commands_ui.h"
#include "lists/list_commands_ui.h"
#include "maintenance/maintenance_commands_ui.h"
#include "search/marking_commands_ui.h"
#include "search/search_commands_ui.h"
#include "settings/settings_commands_ui.h"
#include "print/print_commands_ui.h"
#include "print/printer_ui.h"
#include "statistics/statistics_commands_ui.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "lists/list_commands_ui.h"
#include "extras/accessories_commands_ui.h"
#include "extras/clipboard_commands_ui.h"

void TForm1::WireLists() {
  // The prompt callback holds only the form and reads search_ when ListCommands calls it, not when
  // it is built here. search_ must therefore exist by the time a list command asks for a term,
  // which WireCommands ensures by running WireSearch before any menu item can be used.
  lists_ = std::make_unique<ListCommands>(card_file_, platform_, *this,
                                          [this](const QString& caption) { return search_->AskSearchTerm(caption); });
  // Each handler captures the object this reference names, not the local name, so it stays usable
  // after the method returns. It is valid only as long as lists_ keeps this same object: resetting
  // or reassigning lists_ would leave the menu items calling into a destroyed one. The other Wire
  // methods follow the same pattern.
  ListCommands& lists = *lists_;
  OnTriggered("ListeallerKarten1", [&lists] { lists.ListeallerKarten1Click(); });
  OnTriggered("ListeeinesHerausgebers1", [&lists] { lists.ListeeinesHerausgebers1Click(); });
  OnTriggered("ListeeinerKlassifizierung1", [&lists] { lists.ListeeinerKlassifizierung1Click(); });
  OnTriggered("ListeeinerBewertung1", [&lists] { lists.ListeeinerBewertung1Click(); });
  OnTriggered("ListeeinerArt1", [&lists] { lists.ListeeinerArt1Click(); });
}

// The statistics print on the current printer of the print commands.
void TForm1::WireStatistics() {
  statistics_ = std::make_unique<StatisticsCommands>(card_file_, platform_, *this, [this]() -> Printer& {
    if (!printing_->CurrentPrinter) printing_->CurrentPrinter = std::make_shared<QtPrinter>();
    return *printing_->CurrentPrinter;
  });
  StatisticsCommands& statistics = *statistics_;
  OnTriggered("Statistik1", [&statistics] { statistics.Statistik1Click(); });
}

void TForm1::WireSearch() {
  // This object also supplies the term prompts of the list, marking and print commands, which
  // reach it through search_. It has to live as long as their handlers can run.
  search_ = std::make_unique<SearchCommands>(card_file_, platform_, *this);
  SearchCommands& search = *search_;
  OnTriggered("nachTitelsuchen1", [&search] { search.nachTitelsuchen1Click(); });
  OnTriggered("nachAutorsuchen1", [&search] { search.nachAutorsuchen1Click(); });
  OnTriggered("nachSachgebiet1", [&search] { search.nachSachgebiet1Click(); });
  OnTriggered("nachBandsuchen1", [&search] { search.nachBandsuchen1Click(); });
  OnTriggered("nachVerlagsuchen1", [&search] { search.nachVerlagsuchen1Click(); });
  OnTriggered("nachKlassifizierungsuchen1", [&search] { search.nachKlassifizierungsuchen1Click(); });
  OnTriggered("nachBewertungsuchen1", [&search] { search.nachBewertungsuchen1Click(); });
  OnTriggered("nachBemerkungsuchen1", [&search] { search.nachBemerkungsuchen1Click(); });
  OnTriggered("ingesamterKartesuchen1", [&search] { search.ingesamterKartesuchen1Click(); });
  OnTriggered("imTitelverzeichnissuchen1", [&search] { search.imTitelverzeichnissuchen1Click(); });
}

void TForm1::WireMarking() {
  marking_ = std::make_unique<MarkingCommands>(
      card_file_, platform_, *this, [this](const QString& caption) { return search_->AskSearchTerms(caption); },
      [this](const QString& caption) { return search_->AskSearchTerm(caption); });
  MarkingCommands& marking = *marking_;
  OnTriggered("MarkiereKarte1", [&marking] { marking.MarkiereKarte1Click(); });
  OnTriggered("Kartenichtmarkieren1", [&marking] { marking.Kartenichtmarkieren1Click(); });
  OnTriggered("nach1", [&marking] { marking.nach1Click(); });
  OnTriggered("nachAutormarkieren1", [&marking] { marking.nachAutormarkieren1Click(); });
  OnTriggered("nachJahrmarkieren1", [&marking] { marking.nachJahrmarkieren1Click(); });
  OnTriggered("nachArtmarkieren1", [&marking] { marking.nachArtmarkieren1Click(); });
  OnTriggered("nachSachgebietmarkieren1", [&marking] { marking.nachSachgebietmarkieren1Click(); });
  OnTriggered("nachBemerkungmarkieren1", [&marking] { marking.nachBemerkungmarkieren1Click(); });
  OnTriggered("nachTitelverzeichnismarkieren1", [&marking] { marking.nachTitelverzeichnismarkieren1Click(); });
  OnTriggered("DoppelteKartenmarkieren1", [&marking] { marking.DoppelteKartenmarkieren1Click(); });
  OnTriggered("Alle1", [&marking] { marking.Alle1Click(); });
  OnTriggered("AlleKarten1", [&marking] { marking.AlleKarten1Click(); });
  OnTriggered("Markierungeninvertieren1", [&marking] { marking.Markierungeninvertieren1Click(); });
  OnTriggered("Lsche1", [&marking] { marking.Lsche1Click(); });
  OnTriggered("MarkierteKarteninDatei1", [&marking] { marking.MarkierteKarteninDatei1Click(); });
  OnTriggered("Nchstemarkierte1", [&marking] { marking.Nchstemarkierte1Click(); });
  OnTriggered("Vorherigemarkierte1", [&marking] { marking.Vorherigemarkierte1Click(); });
}

void TForm1::WireSettings() {
  settings_ = std::make_unique<SettingsCommands>(card_file_, *this);
  KeepBackgroundsOfColourScheme();
  SettingsCommands& settings = *settings_;
  OnTriggered("MatchCodeTitelUntertitel1", [&settings] { settings.MatchCodeTitelUntertitel1Click(); });
  OnTriggered("TitelUntertitelAutor1", [&settings] { settings.TitelUntertitelAutor1Click(); });
  OnTriggered("TitelAutorSachgebiet1", [&settings] { settings.TitelAutorSachgebiet1Click(); });
  OnTriggered("Beenden1", [&settings] { settings.Beenden1Click(); });
  // The three switches: the handler toggles the check mark itself, so the flip the menu makes
  // to a checkable item is undone first.
  auto toggle = [this](const char* name, std::function<void()> handler) {
    // The action is looked up once, while wiring, and the lambda below keeps the pointer. The item
    // must therefore exist before this runs and must not be recreated later.
    QAction* item = Action(QString::fromUtf8(name));
    // The item and the handler are captured by copy because both are locals of a call that has
    // ended long before the user clicks.
    OnTriggered(name, [item, handler] {
      // Example: an item shown checked is clicked, the menu unchecks it, this line checks it
      // again, and the handler then starts from the state before the click and switches it off.
      // Without this line the two flips would cancel out. setChecked emits toggled but not
      // triggered, so the handler is not entered a second time.
      item->setChecked(!item->isChecked());
      handler();
    });
  };
  toggle("Statuszeile1", [&settings] { settings.Statuszeile1Click(); });
  toggle("Farbe1", [&settings] { settings.Farbe1Click(); });
  toggle("Interpretbernehmen1", [&settings] { settings.Interpretbernehmen1Click(); });
}

void TForm1::WirePrinting() {
  printing_ = std::make_unique<PrintCommands>(card_file_, platform_, *this,
                                              [this](const QString& caption) { return search_->AskSearchTerm(caption); });
  PrintCommands& printing = *printing_;
  OnTriggered("Karteikarte1", [&printing] { printing.Karteikarte1Click(); });
  OnTriggered("AlleKartendrucken1", [&printing] { printing.AlleKartendrucken1Click(); });
  OnTriggered("alleMarkiertendrucken1", [&printing] { printing.alleMarkiertendrucken1Click(); });
  OnTriggered("ListeallerKarten2", [&printing] { printing.ListeallerKarten2Click(); });
  OnTriggered("Listedermarkierten1", [&printing] { printing.Listedermarkierten1Click(); });
  OnTriggered("Alleeines1", [&printing] { printing.Alleeines1Click(); });
  OnTriggered("Cassetteneinlage1", [&printing] { printing.Cassetteneinlage1Click(); });
  OnTriggered("CDEinleger1", [&printing] { printing.CDEinleger1Click(); });
  OnTriggered("CDEinlegerdermarkiertenKarten1", [&printing] { printing.CDEinlegerdermarkiertenKarten1Click(); });
  OnTriggered("Druckereinstellen1", [&printing] { printing.Druckereinstellen1Click(); });
}

void TForm1::WireExport() {
  exporting_ = std::make_unique<ExportCommands>(card_file_, platform_, *this);
  ExportCommands& exporting = *exporting_;
  OnTriggered("Exportieren1", [&exporting] { exporting.Exportieren1Click(); });
  importing_ = std::make_unique<ImportCommands>(card_file_, platform_, *this);
  ImportCommands& importing = *importing_;
  OnTriggered("Importieren1", [&importing] { importing.Importieren1Click(); });
}

void TForm1::WireClipboard() {
  // The fields are handed over as a positional list of pointers, so their order must match the
  // members of Fields, and BuildControls must have created the controls already. The two combo
  // boxes are not among them.
  clipboard_ = std::make_unique<ClipboardCommands>(*this,
                                                   ClipboardCommands::Fields{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Memo1});
  ClipboardCommands& clipboard = *clipboard_;
  OnClicked(BitBtn6, [&clipboard] { clipboard.BitBtn6Click(); });
  OnClicked(BitBtn7, [&clipboard] { clipboard.BitBtn7Click(); });
  OnClicked(BitBtn8, [&clipboard] { clipboard.BitBtn8Click(); });
}

void TForm1::WireAccessories() {
  accessories_ = std::make_unique<AccessoriesCommands>(platform_, *this);
  AccessoriesCommands& accessories = *accessories_;
  OnTriggered("Player1", [&accessories] { accessories.Player1Click(); });
  OnTriggered("Kalender1", [&accessories] { accessories.Kalender1Click(); });
  OnTriggered("ber1", [&accessories] { accessories.ber1Click(); });
}

// New and edit work on the card or, on the page "Titelverz.", on the track list.
void TForm1::WireCardEntry() {
  // Both callbacks call track_list() only when a card entry command needs it. This matters because
  // WireCommands creates track_list_ one step after this object; fetching it here would be too
  // early.
  card_entry_ = std::make_unique<CardEntryCommands>(
      card_file_, *this, [this] { track_list().AddTrack(); }, [this] { track_list().EditTrack(); });
  CardEntryCommands& entry = *card_entry_;
  OnTriggered("Neueinfgen1", [&entry] { entry.Neueinfgen1Click(); });
  OnTriggered("Editierungsichern1", [&entry] { entry.Editierungsichern1Click(); });
  OnClicked(BitBtn9, [&entry] { entry.BitBtn9Click(); });
  OnClicked(BitBtn1, [&entry] { entry.BitBtn1Click(); });
  OnClicked(BitBtn2, [&entry] { entry.BitBtn2Click(); });
  // BitBtn1 is the default button: Enter in a single-line field saves while it is shown.
  // In Memo1 Enter is a line break.
  auto press_default = [this] {
    // BuildControls hides BitBtn1, and isVisible is also false while its notebook page is not
    // showing, so Enter does nothing then. click() emits the same signal as the mouse does and so
    // ends in BitBtn1Click, connected above.
    if (BitBtn1->isVisible() && BitBtn1->isEnabled()) BitBtn1->click();
  };
  // The form is not a QDialog, so marking a button as default does not make Qt press it on Enter;
  // these connections do that. lineEdit() is null for a combo box that cannot be edited, so both
  // boxes must still be editable when this loop runs.
  for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, ComboBox1->lineEdit(), ComboBox2->lineEdit()}) {
    connect(e, &QLineEdit::returnPressed, this, press_default);
  }
}

// Delete works on the track list or, on the page "Stammdaten", on the card.
void TForm1::WireTrackList() {
  // The grid is passed by reference and must already exist. The callback leads to the maintenance
  // object, which WireCommands creates last, so it may be called only after the wiring is
  // complete.
  track_list_ = std::make_unique<TrackListCommands>(card_file_, platform_, *this, *StringGrid1,
                                                    [this] { maintenance().DeleteCurrentCard(); });
  TrackListCommands& tracks = *track_list_;
  // Lschen2 reaches the card through the callback above if the track list commands choose it;
  // Lschen1, wired in WireMaintenance, goes to the maintenance commands directly.
  OnTriggered("Lschen2", [&tracks] { tracks.Lschen2Click(); });
  OnClicked(BitBtn10, [&tracks] { tracks.BitBtn10Click(); });
  OnTriggered("CDeinlesen1", [&tracks] { tracks.CDeinlesen1Click(); });

  // SelectedTrackRow follows the grid's current cell (table row 0 is track row 1), so the row
  // the user sees selected is the row that edit and delete work on. The grid starts with the
  // first track row selected. When rows are removed under the current cell (showing another
  // card shrinks the grid first), the grid moves the current cell, selected, to a remaining row.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [&tracks](int row, int, int, int) { tracks.StringGrid1SelectCell(row + 1); });
  // This comes after the connect on purpose: the new current cell emits the signal, and the
  // handler passes 0 + 1 = 1 as the selected track row. Set earlier, the grid would show a
  // selection the commands never heard of. If the grid loses its current cell, Qt reports row -1,
  // which arrives as 0, below the first track row.
  StringGrid1->setCurrentCell(0, 0);
}

// Duplicating a card begins card entry.
void TForm1::WireMaintenance() {
  // The callback hands new_card through unchanged and fixes the second argument to true for each
  // entry begun from here. card_entry() is resolved at the time of the call.
  maintenance_ = std::make_unique<MaintenanceCommands>(
      card_file_, platform_, *this, [this](bool new_card) { card_entry().BeginCardEntry(new_card, true); });
  MaintenanceCommands& maintenance = *maintenance_;
  OnTriggered("Wiederherstellen1", [&maintenance] { maintenance.Wiederherstellen1Click(); });
  OnTriggered("Duplizieren1", [&maintenance] { maintenance.Duplizieren1Click(); });
  OnTriggered("Exportieren2", [&maintenance] { maintenance.Exportieren2Click(); });
  OnTriggered("Verzeichnis1", [&maintenance] { maintenance.Verzeichnis1Click(); });
  OnTriggered("Lschen1", [&maintenance] { maintenance.Lschen1Click(); });
  OnTriggered("Info1", [&maintenance] { maintenance.Info1Click(); });
}

void TForm1::WireCardFile() {
  card_file_commands_ = std::make_unique<CardFileCommands>(card_file_, platform_, *this);
  CardFileCommands& c = *card_file_commands_;
  OnTriggered("Auswhlen1", [&c] { c.Auswhlen1Click(); });
  OnTriggered("NeueDateianlegen1", [&c] { c.NeueDateianlegen1Click(); });
  OnTriggered("ErsteKarte1", [&c] { c.ErsteKarte1Click(); });
  OnTriggered("Zurckblttern1", [&c] { c.Zurckblttern1Click(); });
  OnTriggered("Vorwrtsblttern1", [&c] { c.Vorwrtsblttern1Click(); });
  OnTriggered("LetzteKarte1", [&c] { c.LetzteKarte1Click(); });
  OnTriggered("Titelverzeichnis1", [&c] { c.Titelverzeichnis1Click(); });
  OnTriggered("Bemerkung1", [&c] { c.Bemerkung1Click(); });
  OnTriggered("Titel1", [&c] { c.Titel1Click(); });
  OnTriggered("Autor1", [&c] { c.Autor1Click(); });
  OnTriggered("Sachgebiet1", [&c] { c.Sachgebiet1Click(); });
  // Six of the eleven tool buttons end in this class. BitBtn6 to BitBtn8 go to the clipboard
  // commands, BitBtn9 to card entry and BitBtn10 to the track list.
  OnClicked(BitBtn3, [&c] { c.BitBtn3Click(); });
  OnClicked(BitBtn4, [&c] { c.BitBtn4Click(); });
  OnClicked(BitBtn11, [&c] { c.BitBtn11Click(); });
  OnClicked(BitBtn12, [&c] { c.BitBtn12Click(); });
  OnClicked(BitBtn13, [&c] { c.BitBtn13Click(); });
  OnClicked(BitBtn14, [&c] { c.BitBtn14Click(); });
}

void TForm1::WireCommands() {
  WireCardFile();
  WireCardEntry();
  WireTrackList();
  WireSearch();
  WireSettings();
  WireMarking();
  WireLists();
  WirePrinting();
  WireExport();
  WireClipboard();
  WireAccessories();
  WireMaintenance();
  WireStatistics();
}
