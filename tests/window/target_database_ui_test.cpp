// Window tests of choosing a target database in the save dialog: the commands that write a
// database there ask before an existing one is touched.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "store/card_database.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

const char kExists[] = "Die Datei existiert schon! Überschreiben?";

struct Command {
  const char* name;
  bool button;
};

// The copy of the marked cards and the export of one card. Naming a database (the menu item and
// the tool-bar button) keeps its files and so asks nothing (the opening tests).
const Command kCommands[] = {{"MarkierteKarteninDatei1", false}, {"Exportieren2", false}};

class TargetDatabaseTest : public FormTest {
 protected:
  void Run(const Command& c) {
    if (c.button) {
      Click(c.name);
    } else {
      Trigger(c.name);
    }
  }

  std::vector<std::vector<uint8_t>> Files(const CardDatabase& d) const {
    return {ReadBytes(d.mus), ReadBytes(d.idx), ReadBytes(d.tag), ReadBytes(d.dat)};
  }
};

TEST_F(TargetDatabaseTest, NeinToTheOverwriteQuestionWritesNothing) {
  const CardDatabase other = BuildDatabase(Path("other.MUS"), {{"Alt", 0}, {"Mitte", 1}, {"Uralt", 2}});
  const CardDatabase open = BuildDatabase(Path("jazz.MUS"), {{"Blues", 0, {}, 1}, {"Soul", 1, {}, 1}});
  const auto before = Files(other);
  Open(open.mus);
  const QString caption = form->windowTitle();
  for (const Command& c : kCommands) {
    // A base name and the name picked from the listing name the same files.
    for (const char* chosen : {"other", "other.MUS"}) {
      platform.Clear();
      platform.file_names = {QString::fromStdString(Path(chosen))};
      platform.answers = {false};
      Run(c);
      EXPECT_EQ(platform.shown, std::vector<QString>{QStringLiteral("Frage: ") + QString::fromUtf8(kExists)})
          << c.name << " " << chosen;
      EXPECT_TRUE(platform.Errors().empty()) << c.name;
      EXPECT_TRUE(Files(other) == before) << "files changed: " << c.name << " " << chosen;
      EXPECT_EQ(form->card_file().Database, open) << c.name;
      EXPECT_EQ(form->windowTitle(), caption) << c.name;
      EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues")) << c.name;
      EXPECT_EQ(Counter(), QStringLiteral("1/2")) << c.name;
    }
  }
}

}  // namespace
}  // namespace musik::testing
