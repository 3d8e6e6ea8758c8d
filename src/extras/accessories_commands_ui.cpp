#include "extras/accessories_commands_ui.h"

#include <QDate>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "extras/about_box_ui.h"
#include "extras/calendar_dialog_ui.h"
#include "extras/cd_player_ui.h"

namespace {

// The help topic of the CD player, in the help file its help button sets for the run.
constexpr int kPlayerHelpContext = 700;
constexpr char kPlayerHelpFile[] = "musik.hlp";

}  // namespace

AccessoriesCommands::AccessoriesCommands(Platform& platform, CardWindow& window)
    : platform_(platform), window_(window) {}

TBtnBottomDlg* AccessoriesCommands::BtnBottomDlg() {
  // The calendar shows the day the program started on, though it is built when first shown.
  if (calendar_ == nullptr) calendar_ = new TBtnBottomDlg(window_.window_widget(), StartDay());
  return calendar_;
}

TForm3* AccessoriesCommands::Form3() {
  if (welcome_ == nullptr) welcome_ = new TForm3(window_.window_widget());
  return welcome_;
}

TForm4* AccessoriesCommands::Form4() {
  if (about_box_ == nullptr) about_box_ = new TForm4(window_.window_widget());
  return about_box_;
}

TForm2* AccessoriesCommands::Form2() {
  if (player_ != nullptr) return player_;
  // The player's commands run through the window's guard; the window outlives its dialogs.
  player_ = new TForm2(window_.window_widget(), platform_,
                       [&window = window_](const std::function<void()>& command) { window.Run(command); });
  QObject::connect(player_, &TForm2::helpRequested, player_, [this] {
    window_.SetHelpFile(QString::fromUtf8(kPlayerHelpFile));
    platform_.ShowHelp(player_, window_.CurrentHelpFile(), kPlayerHelpContext);
  });
  return player_;
}

void AccessoriesCommands::Kalender1Click() { platform_.RunModal(*BtnBottomDlg()); }

void AccessoriesCommands::ber1Click() { platform_.RunModal(*Form4()); }

void AccessoriesCommands::Player1Click() { platform_.RunModal(*Form2()); }
