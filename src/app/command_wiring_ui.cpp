// The wiring of the subsystems' commands: each commands class is created once with the card
// file, the platform and the window, and its handlers are connected to their menu items and
// buttons by name.
#include "app/main_window_ui.h"
#include "lists/list_commands_ui.h"
#include "search/marking_commands_ui.h"
#include "search/search_commands_ui.h"

void TForm1::WireLists() {
  lists_ = std::make_unique<ListCommands>(card_file_, platform_, *this,
                                          [this](const QString& caption) { return search_->AskSearchTerm(caption); });
  ListCommands& lists = *lists_;
  OnTriggered("ListeallerKarten1", [&lists] { lists.ListeallerKarten1Click(); });
  OnTriggered("ListeeinesHerausgebers1", [&lists] { lists.ListeeinesHerausgebers1Click(); });
  OnTriggered("ListeeinerKlassifizierung1", [&lists] { lists.ListeeinerKlassifizierung1Click(); });
  OnTriggered("ListeeinerBewertung1", [&lists] { lists.ListeeinerBewertung1Click(); });
  OnTriggered("ListeeinerArt1", [&lists] { lists.ListeeinerArt1Click(); });
}

void TForm1::WireSearch() {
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
  OnTriggered("Alle1", [&marking] { marking.Alle1Click(); });
  OnTriggered("AlleKarten1", [&marking] { marking.AlleKarten1Click(); });
  OnTriggered("Markierungeninvertieren1", [&marking] { marking.Markierungeninvertieren1Click(); });
  OnTriggered("Lsche1", [&marking] { marking.Lsche1Click(); });
  OnTriggered("MarkierteKarteninDatei1", [&marking] { marking.MarkierteKarteninDatei1Click(); });
  OnTriggered("Nchstemarkierte1", [&marking] { marking.Nchstemarkierte1Click(); });
  OnTriggered("Vorherigemarkierte1", [&marking] { marking.Vorherigemarkierte1Click(); });
}
