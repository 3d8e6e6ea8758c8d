// The command line of the program: the window with an optional database, or a command run without a window.
#pragma once

#include <string>

// Exit codes of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;  // problems found, or the request refused
inline constexpr int kExitUsage = 2;     // a wrong call, or an I/O error

// True when the arguments ask for the window: none at all, or a single argument that is
// neither an option nor a command, the database to open (put into `database`).
bool StartsWindow(int argc, char** argv, std::string& database);

// Runs the command the arguments name ("info", "check", "repair", "export", "import", or the
// options --help and --version) on a QCoreApplication, so that no display is needed, and
// returns the exit code. Messages are German, on standard output; errors on standard error.
int RunCommandLine(int argc, char** argv);
