// The help viewer: a non-modal window that shows the program's help pages from the resources.
#pragma once

#include <QUrl>

// The page shown for a help context: qrc:/help/<context>.html when there is one, otherwise
// the contents page qrc:/help/index.html (context 0 is the contents page).
QUrl HelpTopicUrl(int context);

// Opens the help window "Hilfe - Klangora Musik" on the page of `context`. There is at most
// one help window: a second call shows the new page in it and raises it. It takes input while
// the modal dialog that asked for it is open.
void ShowHelpWindow(int context);
