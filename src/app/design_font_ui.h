// The dialogs' design font "MS Sans Serif", with a stand-in of similar widths where it is missing.
#pragma once

#include <QFont>

// "MS Sans Serif" at the given pixel size. Linux desktops rarely have it, and the usual
// fallback (DejaVu Sans) runs about a fifth wider, so texts laid out for it would be clipped;
// Liberation Sans (Arial's widths) comes close to it and is installed with the program.
QFont DesignFont(int pixel_size, bool bold);
