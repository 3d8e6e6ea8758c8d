// The start from the desktop entry: the option taken out of the arguments, the folder below
// the user's configuration folder, the double-clicked file by its full path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_start_ui.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) an environment variable for the test's time.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DesktopStartTest, TheOptionIsTakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args;
    bool found;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{"musik"}, false, {"musik"}},
      {{"musik", "--desktop"}, true, {"musik"}},
      {{"musik", "--desktop", "/daten/jazz.MUS"}, true, {"musik", "/daten/jazz.MUS"}},
      {{"musik", "jazz.MUS"}, false, {"musik", "jazz.MUS"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> strings = c.args;
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    EXPECT_EQ(TakeDesktopOption(argc, argv.data()), c.found) << c.args.size();
    ASSERT_EQ(argc, static_cast<int>(c.rest.size()));
    for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], c.rest[i]);
    EXPECT_EQ(argv[argc], nullptr);
  }
}

TEST(DesktopStartTest, TheFolderIsBelowTheConfigurationFolder) {
  const ScopedEnv home("HOME", "/home/anna");
  struct Case {
    std::optional<std::string> xdg_config_home;
    const char* folder;
  };
  const Case cases[] = {
      {std::nullopt, "/home/anna/.config/klangora-musik"},
      {"", "/home/anna/.config/klangora-musik"},
      {"/srv/einstellungen", "/srv/einstellungen/klangora-musik"},
      // A relative path is not a configuration folder (XDG base directories).
      {"einstellungen", "/home/anna/.config/klangora-musik"},
  };
  for (const Case& c : cases) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    EXPECT_EQ(DesktopFolder(), c.folder) << c.xdg_config_home.value_or("(unset)");
  }
}

class DesktopFolderTest : public TempDirTest {};

TEST_F(DesktopFolderTest, TheFolderIsCreatedAndEnteredAndTheFileKeepsItsPlace) {
  const ScopedEnv home("HOME", Path("heim"));
  const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  fs::create_directory(Path("daten"));
  std::string database = "daten/../daten/jazz.MUS";
  EXPECT_EQ(EnterDesktopFolder(database), "");
  EXPECT_EQ(database, Path("daten/jazz.MUS"));
  EXPECT_EQ(fs::current_path(), fs::path(Path("heim/.config/klangora-musik")));

  // A second start finds the folder there; no file given stays none.
  std::string none;
  EXPECT_EQ(EnterDesktopFolder(none), "");
  EXPECT_EQ(none, "");
}

TEST_F(DesktopFolderTest, AFolderThatCannotBeMadeIsAGermanMessageAndTheFolderStays) {
  // A file where the configuration folder should be.
  WriteFileText(Path("datei"), "");
  const ScopedEnv xdg("XDG_CONFIG_HOME", Path("datei"));
  std::string database = "jazz.MUS";
  const fs::path before = fs::current_path();
  const std::string message = EnterDesktopFolder(database);
  EXPECT_EQ(message.rfind("Der Ordner " + Path("datei/klangora-musik") + " kann nicht", 0), 0u) << message;
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
}  // namespace musik::testing
