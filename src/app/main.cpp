// The program: runs a command of the command line, or creates the main window and runs the event loop.
#include <QApplication>
#include <cstdio>

#include "app/application_ui.h"
#include "app/command_line_ui.h"
#include "app/desktop_start_ui.h"
#include "app/main_window_ui.h"
#include "app/session_end_ui.h"
#include "window/platform_ui.h"
#include "settings/settings_commands_ui.h"

int main(int argc, char** argv) {
  // The commands need no display: they run before any window system is touched.
  std::string start_database;
  const bool from_desktop = TakeDesktopOption(argc, argv);
  if (!StartsWindow(argc, argv, start_database)) return RunCommandLine(argc, argv);
  // Without a window system Qt would end the program with its own English message.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    std::fputs("musik: Kein Bildschirm gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt).\n"
               "Die Befehle ohne Fenster zeigt \"musik --help\".\n",
               stderr);
    return 2;
  }
  // From the desktop entry the program works in its own folder, not the launcher's.
  if (from_desktop) {
    if (const std::string problem = EnterDesktopFolder(start_database); !problem.empty()) {
      std::fprintf(stderr, "musik: %s\n", problem.c_str());
    }
  }
  QApplication app(argc, argv);
  SetUpApplication();
  QtPlatform platform;
  TForm1 form(platform);
  EndWithoutQuestionOnSignals(form);
  EndWithoutQuestionAtSessionEnd(form);
  if (!start_database.empty()) form.settings().SetStartDatabase(start_database);
  form.show();
  return QApplication::exec();
}
