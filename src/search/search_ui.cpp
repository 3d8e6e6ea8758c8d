// TForm1 handlers of the search commands.
#include "app/main_window_ui.h"

void TForm1::WireSearch() {}
