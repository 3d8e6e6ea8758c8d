// Window tests of naming, opening and switching databases: the dialogs' name rules, the empty
// view of a new name, the lock of a database another copy holds, the kept mappings let go.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <functional>

#include "cards/track_list_commands_ui.h"
#include "extras/clipboard_commands_ui.h"
#include "scan/scan.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "tools/database_repair.h"

namespace musik::testing {
namespace {

using OpeningTest = FormTest;

// The name rule shows in the file the failed open names. A name that ends in ".mus" in any case
// is taken as it is, as on the command line.
TEST_F(OpeningTest, OpenDialogNameRules) {
  struct Case {
    const char* chosen;
    const char* tag;
  };
  const Case cases[] = {{"jazz.MUS", "jazz.TAG"}, {"jazz", "jazz.TAG"}, {"jazz.mus", "jazz.TAG"},
                        {"Jazz.Mus", "Jazz.TAG"}, {"jazz.musik", "jazz.musik.TAG"}};
  for (const Case& c : cases) {
    platform.file_names.push_back(QString::fromStdString(Path(c.chosen)));
    Trigger("Auswhlen1");
    EXPECT_EQ(platform.Errors().back(), QStringLiteral("Datei nicht gefunden\n") + QString::fromStdString(Path(c.tag)))
        << c.chosen;
  }
  EXPECT_EQ(platform.file_filters.front(), QStringLiteral("Musikdatenbanken (*.MUS *.mus)"));
}

TEST_F(OpeningTest, ALowerCaseMusPickedInTheOpenDialogOpens) {
  for (const char* name : {"klein.mus", "Mixed.Mus"}) {
    SCOPED_TRACE(name);
    const CardDatabase db = BuildDatabase(Path(name), {{"Adagio", 0}, {"Blues", 1}});
    ASSERT_EQ(db.tag.substr(db.tag.size() - 4), ".TAG");
    Open(db.mus);
    EXPECT_EQ(form->card_file().Database, db);
    EXPECT_EQ(form->windowTitle(), QString::fromStdString(db.mus) + QString::fromUtf8(TForm1::kProgramTitle));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Adagio"));
    EXPECT_EQ(Counter(), QStringLiteral("1/2"));
    EXPECT_TRUE(platform.shown.empty());
  }
}

// A database whose files are gone or damaged: the box names the file on a second line, and the
// repair where it mends the damage; after it no database is open, not even the one open before.
TEST_F(OpeningTest, AFailedOpenNamesTheFileAndLeavesNoDatabaseOpen) {
  const QString repair = QStringLiteral("Abhilfe: musik repair \"");
  struct Case {
    const char* what;
    std::function<void(const CardDatabase&)> damage;
    const char* message;
    std::string CardDatabase::*file;
    bool repairable;
  };
  const Case cases[] = {
      {"no .TAG", [](const CardDatabase& db) { std::filesystem::remove(db.tag); }, "Datei nicht gefunden",
       &CardDatabase::tag, true},
      {"no .IDX", [](const CardDatabase& db) { std::filesystem::remove(db.idx); }, "Datei nicht gefunden",
       &CardDatabase::idx, true},
      {"no .MUS", [](const CardDatabase& db) { std::filesystem::remove(db.mus); }, "Datei nicht gefunden",
       &CardDatabase::mus, false},
      {"no .DAT", [](const CardDatabase& db) { std::filesystem::remove(db.dat); }, "Datei nicht gefunden",
       &CardDatabase::dat, true},
      {".TAG below -1", [](const CardDatabase& db) { WriteLastIndex(db, -5, false); }, "Lesen nach Dateiende (EOF)",
       &CardDatabase::tag, true},
      {"short .TAG", [](const CardDatabase& db) { WriteBytes(db.tag, {1, 0}); }, "Lesen nach Dateiende (EOF)",
       &CardDatabase::tag, true},
      {"short .MUS", [](const CardDatabase& db) { std::filesystem::resize_file(db.mus, 100); },
       "Lesen nach Dateiende (EOF)", &CardDatabase::mus, true},
      {"short .DAT", [](const CardDatabase& db) { std::filesystem::resize_file(db.dat, 0); },
       "Lesen nach Dateiende (EOF)", &CardDatabase::dat, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CardDatabase alt = BuildDatabase(Path("alt.MUS"), {{"Alt", 0}});
    const CardDatabase db = BuildDatabase(Path("samm.MUS"), {{"Adagio", 0}, {"Blues", 1}});
    Open(alt.mus);
    c.damage(db);
    platform.Clear();
    Open(db.mus);
    QString expected = QString::fromUtf8(c.message) + QStringLiteral("\n") + QString::fromStdString(db.*c.file);
    if (c.repairable) expected += QStringLiteral("\n") + repair + QString::fromStdString(db.mus) + QStringLiteral("\"");
    EXPECT_EQ(platform.Errors(), std::vector<QString>{expected});
    EXPECT_FALSE(platform.busy);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("[Unbenannt] - Klangora Musik f\u00fcr Windows 2.0 "));
    EXPECT_TRUE(form->card_file().Database.mus.empty());
    EXPECT_FALSE(form->card_file().IsOpen());
    for (const char* a : {"nachTitelsuchen1", "Info1", "Exportieren1", "Neueinfgen1", "Lschen2"}) {
      EXPECT_FALSE(ActionEnabled(a)) << a;
    }
    for (const char* b : {"BitBtn9", "BitBtn10", "BitBtn13"}) EXPECT_FALSE(ButtonEnabled(b)) << b;
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(Counter(), QStringLiteral("1/1"));
    // Neither database is held any more.
    EXPECT_NO_THROW(DatabaseLock{alt});
    EXPECT_NO_THROW(DatabaseLock{db});
    if (c.repairable) {
      // The repair named mends it.
      RepairDatabase(db);
      platform.Clear();
      Open(db.mus);
      EXPECT_TRUE(platform.Errors().empty());
      EXPECT_EQ(form->card_file().Database.mus, db.mus);
    }
    for (const CardDatabase& d : {alt, db}) {
      for (const std::string* f : {&d.mus, &d.idx, &d.tag, &d.dat}) std::filesystem::remove(*f);
    }
    std::filesystem::remove(Path("alt.IDX.bak"));
    std::filesystem::remove(Path("samm.IDX.bak"));
    std::filesystem::remove(Path("samm.TAG.bak"));
  }
}

TEST_F(OpeningTest, CancelledDialogsChangeNothing) {
  BuildDatabase(Path("a.MUS"), {{"A", 0}});
  Open(Path("a.MUS"));
  const QString title = form->windowTitle();
  platform.file_names = {std::nullopt, QString(), std::nullopt, QString()};
  Trigger("Auswhlen1");
  Click("BitBtn4");
  Trigger("NeueDateianlegen1");
  Click("BitBtn3");
  EXPECT_EQ(form->windowTitle(), title);
  EXPECT_EQ(form->card_file().Database.mus, Path("a.MUS"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("A"));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(OpeningTest, NamingANewDatabase) {
  BuildDatabase(Path("alt.MUS"), {{"Alt", 0}, {"Zwei", 1}});
  Open(Path("alt.MUS"));
  Click("BitBtn13");

  // The tool-bar button and the menu item set the paths; no file is created.
  platform.file_names.push_back(QString::fromStdString(Path("neu")));
  Click("BitBtn3");
  EXPECT_EQ(form->card_file().Database.mus, Path("neu.MUS"));
  EXPECT_EQ(form->card_file().Database.dat, Path("neu.DAT"));
  EXPECT_EQ(form->windowTitle(), QString::fromStdString(Path("neu.MUS")) + QString::fromUtf8(" - Klangora Musik für Windows 2.0"));
  platform.file_names.push_back(QString::fromStdString(Path("leer")));
  Trigger("NeueDateianlegen1");
  EXPECT_EQ(form->card_file().Database.mus, Path("leer.MUS"));
  EXPECT_EQ(form->card_file().CurrentPosition, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("leer.MUS")));
  EXPECT_FALSE(std::filesystem::exists(Path("neu.MUS")));
  EXPECT_TRUE(ActionEnabled("Neueinfgen1"));
  EXPECT_TRUE(platform.shown.empty());

  // An existing name asks nothing: its files stay, and it is shown as opening it would, at its
  // first card with its counter. A picked "alt.MUS" stays "alt.MUS".
  for (const char* chosen : {"alt", "alt.MUS"}) {
    SCOPED_TRACE(chosen);
    platform.file_names.push_back(QString::fromStdString(Path("leer")));
    Trigger("NeueDateianlegen1");
    platform.file_names.push_back(QString::fromStdString(Path(chosen)));
    Trigger("NeueDateianlegen1");
    EXPECT_TRUE(platform.shown.empty());
    EXPECT_EQ(form->card_file().Database.mus, Path("alt.MUS"));
    EXPECT_EQ(ReadBytes(Path("alt.TAG")), (std::vector<uint8_t>{1, 0, 0, 0}));  // its cards stay
    EXPECT_EQ(Counter(), QStringLiteral("1/2"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Alt"));
    EXPECT_TRUE(ActionEnabled("Lschen2"));
    EXPECT_TRUE(ButtonEnabled("BitBtn13"));
  }
  // The tool-bar button as well.
  Click("BitBtn13");
  platform.file_names.push_back(QString::fromStdString(Path("alt")));
  Click("BitBtn3");
  EXPECT_EQ(Counter(), QStringLiteral("1/2"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Alt"));
  // A new card is added to its cards.
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Neu"));
  Click("BitBtn1");
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_EQ(platform.file_filters.back(), QStringLiteral("Musik-Dateien (*.MUS)"));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(OpeningTest, ANewNameWithoutFilesShowsTheEmptyViewUntilTheFirstCardIsSaved) {
  for (const char* command : {"NeueDateianlegen1", "BitBtn3"}) {
    SCOPED_TRACE(command);
    const std::string base = std::string("neu_") + command;
    BuildDatabase(Path("alt.MUS"), {{"Alt", 0}, {"Zwei", 1, {{"Eins", "Anna", "1:00"}}, 1, "Tonhaus"}, {"Zzz", 2}});
    Open(Path("alt.MUS"));
    Click("BitBtn13");
    ASSERT_TRUE(form->CheckBox1->isChecked());
    platform.file_names.push_back(QString::fromStdString(Path(base)));
    if (std::string(command) == "BitBtn3") {
      Click(command);
    } else {
      Trigger(command);
    }
    EXPECT_EQ(form->card_file().Database.mus, Path(base + ".MUS"));
    EXPECT_EQ(Counter(), QStringLiteral("0/0"));
    for (std::size_t i = 0; i < kCardFieldCount; ++i) EXPECT_EQ(form->FieldText(static_cast<CardField>(i)), QString()) << i;
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->track_list().GridRowCount(), 2);
    EXPECT_EQ(form->StringGrid1->item(0, 0)->text(), QString());
    for (const char* b : {"BitBtn11", "BitBtn12", "BitBtn13", "BitBtn14"}) EXPECT_FALSE(ButtonEnabled(b)) << b;
    for (const char* a : {"Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1", "LetzteKarte1"}) {
      EXPECT_FALSE(ActionEnabled(a)) << a;
    }
    EXPECT_FALSE(std::filesystem::exists(Path(base + ".MUS")));

    // The first card creates the files and is shown.
    Click("BitBtn9");
    form->Edit1->setText(QStringLiteral("Erste"));
    Click("BitBtn1");
    EXPECT_EQ(Counter(), QStringLiteral("1/1"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Erste"));
    EXPECT_EQ(ReadLastIndex(DatabasePathsFor(Path(base + ".MUS"))), 0);
    EXPECT_TRUE(platform.shown.empty());
  }
}

TEST_F(OpeningTest, ADatabaseOpenInAnotherCopyIsRefusedAndTheWindowKeepsItsOwn) {
  BuildDatabase(Path("alt.MUS"), {{"Alt", 0}, {"Zwei", 1}});
  BuildDatabase(Path("rock.MUS"), {{"Rock", 0}});
  Open(Path("alt.MUS"));
  Click("BitBtn13");
  const QString caption = form->windowTitle();
  // The other copy holds rock; opening it, also by another path or as "rock.mus" (which
  // shares its index), or naming it anew is refused.
  const DatabaseLock other(DatabasePathsFor(Path("rock.MUS")));
  const QString busy = QString::fromUtf8("Die Datei wird bereits von einem anderen Programm benutzt.");
  struct Attempt {
    const char* command;
    std::string chosen;
  };
  for (const Attempt& a : {Attempt{"Auswhlen1", Path("rock.MUS")}, Attempt{"Auswhlen1", Path("./rock.MUS")},
                           Attempt{"Auswhlen1", Path("rock")}, Attempt{"NeueDateianlegen1", Path("rock")}}) {
    platform.Clear();
    platform.file_names.push_back(QString::fromStdString(a.chosen));
    Trigger(a.command);
    EXPECT_EQ(platform.Notices(), (std::vector<QString>{busy})) << a.command << " " << a.chosen;
    EXPECT_EQ(form->card_file().Database.mus, Path("alt.MUS"));
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Zwei"));
    EXPECT_EQ(Counter(), QStringLiteral("2/2"));
  }
  // The own database opened again keeps its lock; a second copy cannot take it.
  platform.Clear();
  Open(Path("alt.MUS"));
  EXPECT_TRUE(platform.Notices().empty());
  EXPECT_THROW(DatabaseLock(DatabasePathsFor(Path("alt.MUS"))), DatabaseBusy);
}

// A database whose lock cannot be taken (a folder named like the lock file) is not opened: the
// error box names the lock file and the window keeps its own database.
TEST_F(OpeningTest, ADatabaseWhoseLockCannotBeTakenIsRefusedWithTheLockFileNamed) {
  BuildDatabase(Path("alt.MUS"), {{"Alt", 0}});
  BuildDatabase(Path("rock.MUS"), {{"Rock", 0}});
  Open(Path("alt.MUS"));
  const QString caption = form->windowTitle();
  std::filesystem::create_directory(Path("rock.IDX.~lock"));
  platform.Clear();
  platform.file_names.push_back(QString::fromStdString(Path("rock.MUS")));
  Trigger("Auswhlen1");
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromUtf8(
                                   "Die Datei kann nicht ge\u00f6ffnet werden, weil sich ihre Sperrdatei „" +
                                   Path("rock.IDX.~lock") + "“ weder anlegen noch sperren l\u00e4sst.")}));
  EXPECT_EQ(form->card_file().Database.mus, Path("alt.MUS"));
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Alt"));
}

// Every command runs through the guard: a database another copy holds ends it with the
// notice, not the error box, and with the normal cursor.
TEST_F(OpeningTest, ACommandThatFindsADatabaseBusyEndsWithTheNoticeAndTheNormalCursor) {
  form->Run([&] {
    form->SetBusy(true);
    throw DatabaseBusy();
  });
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QString::fromUtf8(kDatabaseBusyNotice)}));
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_FALSE(platform.busy);
}

// A database whose journal is damaged is not opened: the error box names the journal, the
// window keeps the database it shows, and the journal stays.
TEST_F(OpeningTest, ADatabaseWithADamagedJournalIsNotOpened) {
  BuildDatabase(Path("alt.MUS"), {{"Alt", 0}});
  const CardDatabase rock = BuildDatabase(Path("rock.MUS"), {{"Rock", 0}});
  Open(Path("alt.MUS"));
  WriteBytes(JournalPath(rock), {});
  platform.Clear();
  Open(rock.mus);
  EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromUtf8("Das \u00c4nderungsprotokoll \u201e") +
                                                     QString::fromStdString(JournalPath(rock)) +
                                                     QString::fromUtf8("\u201c ist besch\u00e4digt. Die Datenbank wird "
                                                                       "nicht ge\u00f6ffnet, damit keine Karte verloren geht. "
                                                                       "Mit \u201emusik repair --protokoll-beiseite ") +
                                                     QString::fromStdString(RealPath(rock.mus)) +
                                                     QString::fromUtf8("\u201c l\u00e4sst sich die Datenbank ohne das "
                                                                       "Protokoll \u00f6ffnen; eine Kopie bleibt erhalten.")}));
  EXPECT_EQ(form->card_file().Database.mus, Path("alt.MUS"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Alt"));
  EXPECT_TRUE(std::filesystem::exists(JournalPath(rock)));
}

TEST_F(OpeningTest, OpeningAnotherDatabaseLetsGoOfTheFilesOfTheLastOne) {
  const CardDatabase alt = BuildDatabase(Path("alt.MUS"), {{"Alt", 0, {{"Eins", "Anna", "1:00"}}}});
  BuildDatabase(Path("rock.MUS"), {{"Rock", 0}});
  Open(alt.mus);
  // A search keeps its mappings of the files for the next command.
  EXPECT_FALSE(FindNextWholeCardMatch(alt, 0, 0, "zzz").has_value());
  EXPECT_FALSE(FindNextTrackListMatch(alt, 0, 0, "zzz").has_value());
  const auto held = [&] {
    std::vector<std::string> files;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
      for (const std::string* f : {&alt.mus, &alt.idx, &alt.dat}) {
        if (!ec && target == *f) files.push_back(target);
      }
    }
    return files;
  };
  EXPECT_FALSE(held().empty());
  Open(Path("rock.MUS"));
  EXPECT_EQ(held(), std::vector<std::string>{});
}

}  // namespace
}  // namespace musik::testing
