#include "extras/accessories_commands_ui.h"

#include <QDate>

#include "app/card_window_ui.h"
#include "app/platform_ui.h"
#include "extras/about_box_ui.h"
#include "extras/calendar_dialog_ui.h"
#include "extras/cd_player_ui.h"

namespace {

// The help topic of the CD player, in the help file its help button sets for the run.
constexpr int kPlayerHelpContext = 700;
constexpr char kPlayerHelpFile[] = "musik.hlp";

}  // namespace

AccessoriesCommands::AccessoriesCommands(Platform& platform, CardWindow& window)
    : platform_(platform), window_(window) {
  QWidget* parent = window_.window_widget();
  BtnBottomDlg = new TBtnBottomDlg(parent, QDate::currentDate());
  Form3 = new TForm3(parent);
  Form4 = new TForm4(parent);
  // The player's commands run through the window's guard; the window outlives its dialogs.
  Form2 = new TForm2(parent, platform_, [&window = window_](const std::function<void()>& command) { window.Run(command); });
  QObject::connect(Form2, &TForm2::helpRequested, Form2, [this] {
    window_.SetHelpFile(QString::fromUtf8(kPlayerHelpFile));
    platform_.ShowHelp(Form2, window_.CurrentHelpFile(), kPlayerHelpContext);
  });
}

void AccessoriesCommands::Kalender1Click() { platform_.RunModal(*BtnBottomDlg); }

void AccessoriesCommands::ber1Click() { platform_.RunModal(*Form4); }

void AccessoriesCommands::Player1Click() { platform_.RunModal(*Form2); }
