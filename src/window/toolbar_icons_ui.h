// Pictures of the main window's tool-bar buttons, from the SVG files in the resource
// ":/icons" (src/window/icons).
#pragma once

#include <QIcon>
#include <QString>

// The picture of the bitmap button with this object name ("BitBtn3" ... "BitBtn14"), drawn
// at 24x24 and 48x48 pixels; Qt derives the disabled look from it. An empty icon for any
// other name.
QIcon ToolbarIcon(const QString& button_name);

// The question mark of the dialogs' "Hilfe" buttons, in the style of the tool-bar pictures.
QIcon HelpButtonIcon();
