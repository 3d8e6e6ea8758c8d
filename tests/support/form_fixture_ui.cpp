/*
 * Drives the real main window through its named actions and buttons while the scripted platform
 * supplies the answers a user would give. Answers are queued before the step that needs them, and
 * the teardown fails a test that leaves some unused or an error box unread.
 */
#include "support/form_fixture_ui.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "cards/track_list_commands_ui.h"
#include "export/export_commands_ui.h"
#include "tools/import_commands_ui.h"
#include "extras/accessories_commands_ui.h"
#include "lists/list_commands_ui.h"
#include "maintenance/maintenance_commands_ui.h"
#include "search/search_commands_ui.h"

namespace musik::testing {

void FormTest::SetUp() {
  TempDirTest::SetUp();
  // Made after the base set-up, so that the window starts in the temporary directory.
  form = std::make_unique<TForm1>(platform);
}

void FormTest::BuildEveryDialog() {
  form->search().BtnBottomDlg1();
  form->search().BtnBottomDlg4();
  form->track_list().BtnBottomDlg2();
  form->maintenance().BtnBottomDlg3();
  form->lists().BtnBottomDlg5();
  form->exporting().BtnBottomDlg6();
  form->importing().Dialog();
  form->accessories().BtnBottomDlg();
  form->accessories().Form2();
  form->accessories().Form3();
  form->accessories().Form4();
}

void FormTest::TearDown() {
  // The window goes first, so that whatever its destruction asks of the platform is counted in the
  // checks below.
  form.reset();
  EXPECT_TRUE(platform.answers.empty()) << "queued answers left over";
  EXPECT_TRUE(platform.file_names.empty()) << "queued file names left over";
  EXPECT_TRUE(platform.dialogs.empty()) << "queued dialogs left over";
  for (const QString& error : platform.UnreadErrors()) ADD_FAILURE() << "error box not read: " << error.toStdString();
  TempDirTest::TearDown();
}

// The ASSERT macros return from this function only, so a test goes on after a missing or disabled
// action, with the failure recorded.
void FormTest::Trigger(const char* action_name) {
  QAction* action = form->findChild<QAction*>(QString::fromUtf8(action_name));
  ASSERT_NE(action, nullptr) << action_name;
  ASSERT_TRUE(action->isEnabled()) << action_name << " is disabled";
  action->trigger();
}

void FormTest::Click(const char* button_name) {
  QPushButton* button = form->findChild<QPushButton*>(QString::fromUtf8(button_name));
  ASSERT_NE(button, nullptr) << button_name;
  ASSERT_TRUE(button->isEnabled()) << button_name << " is disabled";
  button->click();
}

bool FormTest::ActionEnabled(const char* action_name) const {
  QAction* action = form->findChild<QAction*>(QString::fromUtf8(action_name));
  EXPECT_NE(action, nullptr) << action_name;
  // EXPECT_NE does not return, so the null test is still needed here.
  return action != nullptr && action->isEnabled();
}

bool FormTest::ButtonEnabled(const char* button_name) const {
  QPushButton* button = form->findChild<QPushButton*>(QString::fromUtf8(button_name));
  EXPECT_NE(button, nullptr) << button_name;
  return button != nullptr && button->isEnabled();
}

QString FormTest::Counter() const { return form->Label10->text(); }

void FormTest::Open(const std::string& mus_path) {
  // Queued first, because trigger() runs the connected slots before it returns.
  platform.file_names.push_back(QString::fromStdString(mus_path));
  Trigger("Auswhlen1");
}

}  // namespace musik::testing
