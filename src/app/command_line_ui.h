// The command line of the program: the window with an optional database, or a command run without a window.
#pragma once

#include <string>

// Exit codes of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;  // problems found, or the request refused
inline constexpr int kExitUsage = 2;     // a wrong call, or an I/O error

// True when the arguments ask for the window: none at all, or a single argument that is
// neither an option nor a command and ends in ".MUS" (any case), the database to open (put
// into `database`). Any other single name goes to the command line, which refuses it with its
// name, so that no window and no lock file is made for it.
bool StartsWindow(int argc, char** argv, std::string& database);

// Runs the command the arguments name ("info", "check", "repair", "export", "import", or the
// options --help and --version) on a QCoreApplication, so that no display is needed, and
// returns the exit code. Messages are German, on standard output; errors on standard error,
// naming the file they are about. A failed write to standard output is an error (code 2), and
// so is a lack of memory ("Nicht genug Speicher").
int RunCommandLine(int argc, char** argv);
