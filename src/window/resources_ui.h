// The program's Qt resources: the help pages (help.qrc) and the tool-bar pictures (icons.qrc).
#pragma once

// Registers the resources once. They are compiled into the static ui library; without a
// reference to their initialisers the linker would leave them out of the program.
void LoadResources();
