// ChooseTargetDatabase: the save-dialog flow of every command that writes or names a database
// (the copy of the marked cards, the export of one card, naming a new database).
#pragma once

#include <optional>
#include <string>

#include "store/card_database.h"

class Platform;
class QString;
class QWidget;

// Whether the open database may be the chosen one: naming it again keeps its files (and naming
// any database keeps them, so nothing is asked), while a command that replaces the target's
// files must not replace the files it reads, and asks before it replaces another's.
enum class OpenDatabaseTarget { kAllowed, kRefused };

// Shows the save dialog and forms the four names from the chosen one (a base name gets
// ".MUS", a picked "x.MUS" stays "x.MUS"). Then, in this order: the open database is refused
// with a notice where `open_target` says so; for kRefused an existing .MUS file asks "Die
// Datei existiert schon! Überschreiben?"; a database that another copy of the program has open
// gives the notice that says so. Returns the target, or nothing when the dialog was cancelled, the name
// is empty, the answer was Nein or a notice was shown; nothing is written before it returns.
// `open` is the open database (empty paths when none is open).
std::optional<musik::CardDatabase> ChooseTargetDatabase(Platform& platform, QWidget* parent,
                                                        const musik::CardDatabase& open,
                                                        OpenDatabaseTarget open_target);

// The .MUS path of a name picked in an open dialog: a name that ends in ".mus" in any case is
// the .MUS file itself (the other three names replace its last three letters, as on the command
// line); any other name gets ".mus" appended unless it contains ".MUS".
std::string PickedDatabasePath(const QString& chosen);
