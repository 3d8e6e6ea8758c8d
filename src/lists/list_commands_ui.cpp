#include "lists/list_commands_ui.h"

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "cardfile/card_file.h"
#include "lists/list_dialog_ui.h"

namespace {

// The help topic of the lists.
constexpr int kListHelpContext = 400;

}  // namespace

ListCommands::ListCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, AskTerm ask_term)
    : card_file_(card_file), platform_(platform), window_(window), ask_term_(std::move(ask_term)) {}

TBtnBottomDlg5* ListCommands::BtnBottomDlg5() {
  if (list_dialog_ != nullptr) return list_dialog_;
  list_dialog_ = new TBtnBottomDlg5(window_.window_widget());
  QObject::connect(list_dialog_, &TBtnBottomDlg5::helpRequested, list_dialog_,
                   [this] { platform_.ShowHelp(list_dialog_, window_.CurrentHelpFile(), kListHelpContext); });
  return list_dialog_;
}

void ListCommands::ListeallerKarten1Click() {
  // The layout and the paths go to the dialog, which fills its list before it is shown.
  window_.SetBusy(true);
  BtnBottomDlg5()->FillCardList(window_.ListLayout(), card_file_.Database, card_file_.CurrentPosition);
  window_.SetBusy(false);
  ShowListDialog();
}

void ListCommands::ShowListOfOneValue(const QString& caption, musik::CardField field) {
  const std::optional<std::string> term = ask_term_(caption);
  if (!term) return;
  window_.SetBusy(true);
  BtnBottomDlg5()->FillListOfOneValue(window_.ListLayout(), card_file_.Database, field, *term,
                                      card_file_.CurrentPosition);
  window_.SetBusy(false);
  ShowListDialog();
}

void ListCommands::ShowListDialog() {
  platform_.RunModal(*BtnBottomDlg5());
  // Only "Gehe zu" hands back a position, the index position of the chosen row's card (in a
  // list of one value that of the chosen hit); "Fertig" and the close box leave the card.
  const std::optional<int32_t> chosen = BtnBottomDlg5()->TakeChosenPosition();
  if (!chosen) return;
  card_file_.CurrentPosition = *chosen;
  window_.ShowCurrentCard();
}

void ListCommands::ListeeinesHerausgebers1Click() {
  ShowListOfOneValue(QStringLiteral("Liste eines Herausgebers anzeigen..."), musik::CardField::Herausgeber);
}
void ListCommands::ListeeinerKlassifizierung1Click() {
  ShowListOfOneValue(QStringLiteral("Liste einer Klassifizierung anzeigen..."), musik::CardField::Klassifizierung);
}
void ListCommands::ListeeinerBewertung1Click() {
  ShowListOfOneValue(QStringLiteral("Liste einer Bewertung anzeigen..."), musik::CardField::Bewertung);
}
void ListCommands::ListeeinerArt1Click() {
  ShowListOfOneValue(QStringLiteral("Liste einer Art anzeigen..."), musik::CardField::Art);
}
