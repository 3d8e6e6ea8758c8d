#include "app/desktop_start_ui.h"

#include <pwd.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool TakeDesktopOption(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == kDesktopOption) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argv[kept] = nullptr;
  argc = kept;
  return found;
}

std::string DesktopFolder() {
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* user = ::getpwuid(::getuid());
      home = user != nullptr ? user->pw_dir : "/";
    }
    config = fs::path(home) / ".config";
  }
  return (config / "klangora-musik").string();
}

std::string EnterDesktopFolder(std::string& database) {
  std::error_code error;
  if (!database.empty()) {
    const fs::path full = fs::absolute(database, error);
    if (!error) database = full.lexically_normal().string();
  }
  const std::string folder = DesktopFolder();
  fs::create_directories(folder, error);
  if (!error) fs::current_path(folder, error);
  if (error) {
    // The system's reason in the user's language, as Qt sets it for the window later anyway.
    std::setlocale(LC_MESSAGES, "");
    return "Der Ordner " + folder + " kann nicht angelegt oder betreten werden: " + error.message();
  }
  return {};
}
