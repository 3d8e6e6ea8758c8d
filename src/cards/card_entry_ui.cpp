// TForm1 handlers of card entry and editing on the page "Stammdaten".
#include "app/main_window_ui.h"

void TForm1::WireCardEntry() {}
