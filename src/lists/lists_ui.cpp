// TForm1 handlers of the menu "&Liste": the list of all cards and the four lists of one value.
#include "app/main_window_ui.h"
#include "app/platform_ui.h"
#include "lists/list_dialog_ui.h"

namespace {

// The help topic of the lists.
constexpr int kListHelpContext = 400;

}  // namespace

void TForm1::WireLists() {
  BtnBottomDlg5 = new TBtnBottomDlg5(this);
  connect(BtnBottomDlg5, &TBtnBottomDlg5::helpRequested, this,
          [this] { platform_.ShowHelp(BtnBottomDlg5, HelpFile, kListHelpContext); });
  OnTriggered("ListeallerKarten1", &TForm1::ListeallerKarten1Click);
  OnTriggered("ListeeinesHerausgebers1", &TForm1::ListeeinesHerausgebers1Click);
  OnTriggered("ListeeinerKlassifizierung1", &TForm1::ListeeinerKlassifizierung1Click);
  OnTriggered("ListeeinerBewertung1", &TForm1::ListeeinerBewertung1Click);
  OnTriggered("ListeeinerArt1", &TForm1::ListeeinerArt1Click);
}

void TForm1::ListeallerKarten1Click() {
  // The layout and the paths go to the dialog, which fills its list before it is shown.
  SetBusy(true);
  BtnBottomDlg5->FillCardList(ListLayout(), card_file_.Database);
  SetBusy(false);
  ShowListDialog();
}

void TForm1::ShowListOfOneValue(const QString& caption, musik::CardField field) {
  const std::optional<std::string> term = AskSearchTerm(caption);
  if (!term) return;
  SetBusy(true);
  BtnBottomDlg5->FillListOfOneValue(ListLayout(), card_file_.Database, field, *term);
  SetBusy(false);
  ShowListDialog();
}

void TForm1::ShowListDialog() {
  platform_.RunModal(*BtnBottomDlg5);
  // Only "Gehe zu" hands back a position, the index position of the chosen row's card (in a
  // list of one value that of the chosen hit); "Fertig" and the close box leave the card.
  const std::optional<int32_t> chosen = BtnBottomDlg5->TakeChosenPosition();
  if (!chosen) return;
  card_file_.CurrentPosition = *chosen;
  ShowCurrentCard();
}

void TForm1::ListeeinesHerausgebers1Click() {
  ShowListOfOneValue(QStringLiteral("Liste eines Herausgebers anzeigen..."), musik::CardField::Herausgeber);
}
void TForm1::ListeeinerKlassifizierung1Click() {
  ShowListOfOneValue(QStringLiteral("Liste einer Klassifizierung anzeigen..."), musik::CardField::Klassifizierung);
}
void TForm1::ListeeinerBewertung1Click() {
  ShowListOfOneValue(QStringLiteral("Liste einer Bewertung anzeigen..."), musik::CardField::Bewertung);
}
void TForm1::ListeeinerArt1Click() {
  ShowListOfOneValue(QStringLiteral("Liste einer Art anzeigen..."), musik::CardField::Art);
}
