// The start from the desktop entry: the program then works in its own folder below the user's
// configuration folder instead of the launcher's folder.
#pragma once

#include <string>

// The option the desktop entry's Exec line gives.
inline constexpr char kDesktopOption[] = "--desktop";

// True when the arguments hold kDesktopOption; it is taken out of them, so that the rest is
// read as from a shell.
bool TakeDesktopOption(int& argc, char** argv);

// The folder a start from the desktop works in: $XDG_CONFIG_HOME/klangora-musik, or
// ~/.config/klangora-musik when XDG_CONFIG_HOME is unset, empty or not an absolute path.
std::string DesktopFolder();

// Makes the database given by a double click a full path (it was named relative to the folder
// the program was started in), creates DesktopFolder when it is missing and makes it the
// current folder. Returns an empty string, or a German message when the folder cannot be
// made or entered; the program then stays in the folder it was started in.
std::string EnterDesktopFolder(std::string& database);
