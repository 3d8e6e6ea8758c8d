// TForm1 handler of "Exportieren..." in the menu "&Datei".
#include <QLineEdit>

#include "app/main_window_ui.h"
#include "app/platform_ui.h"
#include "export/export_dialog_ui.h"

void TForm1::WireExport() {
  BtnBottomDlg6 = new TBtnBottomDlg6(*this);
  OnTriggered("Exportieren1", &TForm1::Exportieren1Click);
}

// The database paths reach the dialog through the main window, not through a hand-off file.
void TForm1::Exportieren1Click() {
  BtnBottomDlg6->Edit1->clear();
  platform_.RunModal(*BtnBottomDlg6);
}
