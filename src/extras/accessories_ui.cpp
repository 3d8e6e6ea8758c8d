// TForm1 handlers of the accessories: the calendar "&Kalender...", the about box "Ü&ber..."
// and the CD player "&Player"; the welcome window is created and never shown.
#include <QDate>

#include "app/main_window_ui.h"
#include "app/platform_ui.h"
#include "extras/about_box_ui.h"
#include "extras/calendar_dialog_ui.h"
#include "extras/cd_player_ui.h"

void TForm1::WireAccessories() {
  BtnBottomDlg = new TBtnBottomDlg(this, QDate::currentDate());
  Form3 = new TForm3(this);
  Form4 = new TForm4(this);
  Form2 = new TForm2(*this, platform_.CdDrive(), platform_.Sound());
  OnTriggered("Player1", &TForm1::Player1Click);
  OnTriggered("Kalender1", &TForm1::Kalender1Click);
  OnTriggered("ber1", &TForm1::ber1Click);
}

void TForm1::Kalender1Click() { platform_.RunModal(*BtnBottomDlg); }

void TForm1::ber1Click() { platform_.RunModal(*Form4); }

void TForm1::Player1Click() { platform_.RunModal(*Form2); }
