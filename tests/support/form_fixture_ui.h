// FormTest: a test fixture with the real main window on the scripted platform, in a fresh
// temporary working directory.
#pragma once

#include <QString>
#include <memory>

#include "app/main_window_ui.h"
#include "support/scripted_platform_ui.h"
#include "support/temp_dir.h"

class QAction;
class QPushButton;

namespace musik::testing {

class FormTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Chooses a menu item or clicks a button by name, as the user would.
  void Trigger(const char* action_name);
  void Click(const char* button_name);
  bool ActionEnabled(const char* action_name) const;
  bool ButtonEnabled(const char* button_name) const;
  QString Counter() const;
  // Opens the database at the .MUS path through the open dialog.
  void Open(const std::string& mus_path);
  // Creates every dialog of the window, which are otherwise created on first use.
  void BuildEveryDialog();

  ScriptedPlatform platform;
  std::unique_ptr<TForm1> form;
};

}  // namespace musik::testing
