// Window tests of a database named on the command line: opened at its first card instead of the profile's.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "settings/profile.h"
#include "settings/settings_commands_ui.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "tools/database_repair.h"

namespace musik::testing {
namespace {

// Starts the window with a database given in advance and checks which one ends up open, what the
// first card shows and which message appears. Each test lays out its files, profile or lock first,
// because Start stores the name and then activates the form inside Run, which turns a busy
// database into a notice instead of letting the exception escape. The outcome is then read from
// the form and from the messages the platform recorded.
class StartDatabaseTest : public FormTest {
 protected:
  void Start(const std::string& mus) {
    form->settings().SetStartDatabase(mus);
    form->Run([this] { form->settings().FormActivate(); });
  }
  CardDatabase Rock() {
    // The record numbers run against the index order: position 0 points to record 1. Seeing
    // "Anfang" first therefore shows that the card was reached through the index, not by taking
    // record 0.
    return BuildDatabase(Path("rock.MUS"), {{.titel = "Anfang", .record_number = 1}, {.titel = "Ende", .record_number = 0}});
  }
};

// The profile's settings still apply; its database and position give way to the named one.
TEST_F(StartDatabaseTest, TheNamedDatabaseOpensAtItsFirstCardInsteadOfTheProfiles) {
  const CardDatabase jazz = BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio"}, {.titel = "Blues", .record_number = 1}});
  const CardDatabase rock = Rock();
  // Position 1 would also be valid in rock and would show "Ende", so a profile position carried
  // over by mistake fails the checks below. The list layout is the one setting here that must
  // survive.
  WriteProfile(kProfileFileName, {.mus_path = jazz.mus, .position = 1, .list_layout = 2});
  Start(rock.mus);
  EXPECT_EQ(form->card_file().Database, rock);
  EXPECT_EQ(form->card_file().CurrentPosition, 0);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Anfang"));
  EXPECT_EQ(form->windowTitle(), QString::fromStdString(rock.mus) + QString::fromUtf8(TForm1::kProgramTitle));
  EXPECT_TRUE(ActionEnabled("LetzteKarte1"));
  EXPECT_TRUE(form->Action(QStringLiteral("TitelUntertitelAutor1"))->isChecked());
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_TRUE(platform.Notices().empty());
}

TEST_F(StartDatabaseTest, WithoutAProfileTheNamedDatabaseOpens) {
  const CardDatabase rock = Rock();
  Start(rock.mus);
  EXPECT_EQ(form->card_file().Database, rock);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Anfang"));
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(StartDatabaseTest, ANamedDatabaseThatIsMissingShowsTheErrorAndTheWindowStaysUsable) {
  Start(Path("fehlt.MUS"));
  // The box names the .TAG file, although the .MUS name was given.
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromStdString("Datei nicht gefunden\n" + Path("fehlt.TAG"))}));
  EXPECT_TRUE(ActionEnabled("Auswhlen1"));
  EXPECT_FALSE(ActionEnabled("Info1"));
  EXPECT_TRUE(form->card_file().Database.mus.empty());
}

TEST_F(StartDatabaseTest, ANamedDatabaseAnotherCopyHoldsIsRefusedWithTheNotice) {
  const CardDatabase rock = Rock();
  // Must be taken before Start and stay in scope through it, or the database would simply open.
  DatabaseLock other(rock);
  Start(rock.mus);
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QString::fromUtf8(kDatabaseBusyNotice)}));
  EXPECT_TRUE(form->card_file().Database.mus.empty());
  EXPECT_FALSE(ActionEnabled("LetzteKarte1"));
  EXPECT_TRUE(platform.Errors().empty());
}

// A database the repair has mended opens in the window and pages through every card.
TEST_F(StartDatabaseTest, ARepairedDatabaseOpensAndPagesThrough) {
  const CardDatabase db = BuildDatabase(Path("kaputt.MUS"), {{.titel = "Zugabe", .record_number = 0},
                                                             {.titel = "Adagio", .record_number = 1},
                                                             {.titel = "Blues", .record_number = 2}});
  // Three cards make 2 the highest valid index.
  WriteLastIndex(db, 9, false);  // beyond the index, and the keys out of order
  ASSERT_FALSE(RepairDatabase(db).empty());
  Start(db.mus);
  // The first title is read before paging, so two steps cover all three cards.
  std::vector<QString> titles = {form->Edit1->text()};
  for (int i = 0; i < 2; ++i) {
    Trigger("Vorwrtsblttern1");
    titles.push_back(form->Edit1->text());
  }
  EXPECT_EQ(titles, (std::vector<QString>{"Adagio", "Blues", "Zugabe"}));
  EXPECT_TRUE(platform.Errors().empty());
}

}  // namespace
}  // namespace musik::testing
