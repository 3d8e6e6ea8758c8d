// TForm1 start-up restore, quit and the setting commands.
#include "app/main_window_ui.h"

void TForm1::WireSettings() {}

void TForm1::FormActivate() {}
