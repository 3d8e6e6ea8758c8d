// TForm1 handlers of the track list on the page "Titelverz.".
#include "app/main_window_ui.h"

void TForm1::WireTrackList() {}
void TForm1::AddTrack() {}
void TForm1::EditTrack() {}
