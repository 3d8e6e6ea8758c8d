// Window tests of card file maintenance: duplicating and exporting a card, erasing another
// database, the directory and the file info.
#include "maintenance/maintenance_fixture_ui.h"

#include <filesystem>

#include "window/platform_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

namespace fs = std::filesystem;

// QString::fromStdString reads the bytes as UTF-8, so expected texts with umlauts such as
// "gelöscht" compare correctly with what the window shows.
QString U(const std::string& s) { return QString::fromStdString(s); }

// The suffix " (DUPLIKAT)" has 11 characters, so 45 + 11 = 56 and the saved title ends after "
// (DUP". The test first checks the window while the duplicate is still an unsaved entry, then the
// files once BitBtn1 has saved it.
TEST_F(MaintenanceTest, DuplicateOfA45CharacterTitleIsSavedCutTo50) {
  const std::string title(45, 'T');
  Start({{title, 0, {{"Eins", "Anna", "1:00"}}, 1, "Tonhaus"}, {"Zzz", 1}});
  // The command is given while the second page is showing, so the OnTrackListPage check below does
  // not merely find the page the window started on.
  form->TabbedNotebook1->setCurrentIndex(1);
  Trigger("Duplizieren1");
  EXPECT_EQ(static_cast<int>(form->card_file().Mode), 1);
  EXPECT_FALSE(form->OnTrackListPage());
  EXPECT_TRUE(form->BitBtn1->isVisibleTo(form.get()));
  EXPECT_TRUE(form->Edit1->isEnabled());
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Tonhaus"));
  // Until the entry is saved or abandoned, these commands stay disabled, a second duplication
  // included; the last check of the test shows that one enabled again.
  for (const char* item : {"Auswhlen1", "Verzeichnis1", "Lschen1", "Beenden1", "Lschen2", "Duplizieren1"}) {
    EXPECT_FALSE(ActionEnabled(item)) << item;
  }
  EXPECT_FALSE(ButtonEnabled("BitBtn3"));
  Click("BitBtn1");
  const std::string copy = (title + " (DUPLIKAT)").substr(0, 50);
  // The copy starts with the whole original title and is longer, so it sorts directly behind it
  // and before "Zzz".
  EXPECT_EQ(Keys(), (std::vector<std::string>{title, copy, "Zzz"}));
  // Index position and record number differ here: the copy is second in the sorted index, but its
  // card lies in record 2, because 0 and 1 are taken.
  const IndexEntry entry = ReadIndexEntry(db, 1);
  EXPECT_EQ(entry.record_number, 2);
  const CardRecord card = ReadCard(db, 2);
  EXPECT_EQ(card[CardField::Titel], copy);
  EXPECT_EQ(card[CardField::Herausgeber], "Tonhaus");
  // The publisher is carried over, but the original's mark (1) and its one track are not: the copy
  // starts unmarked and with an empty track list.
  EXPECT_EQ(card.marked, 0);
  EXPECT_EQ(ReadTrackList(db, 2).row_count, 0);
  EXPECT_EQ(form->card_file().CurrentPosition, 1);
  EXPECT_TRUE(ActionEnabled("Duplizieren1"));
}

TEST_F(MaintenanceTest, DuplicateTitleFieldHoldsTheAppendedTextUntilTheEntryEnds) {
  const std::string title(45, 'T');
  Start({{title, 0}, {"Zzz", 1}});
  Trigger("Duplizieren1");
  // While the entry is open the field holds all 56 characters, more than a title can store; the
  // cut happens only on saving.
  EXPECT_EQ(form->Edit1->text(), QString::fromStdString(title + " (DUPLIKAT)"));
  // The user shortens the title by six characters: the whole appended text is saved.
  QTest::keyClick(form->Edit1, Qt::Key_Home);
  // Removing six leading characters brings 56 down to exactly 50, so nothing of the suffix is
  // lost. Had the field cut the text to 50 at once, the saved title would end in " (DUP".
  for (int i = 0; i < 6; ++i) QTest::keyClick(form->Edit1, Qt::Key_Delete);
  Click("BitBtn1");
  const std::string saved = title.substr(6) + " (DUPLIKAT)";
  EXPECT_EQ(ReadCard(db, 2)[CardField::Titel], saved);
  // The shortened copy now sorts first: after 39 equal letters it has a space where the original
  // still has a 'T', and the space is the smaller character.
  EXPECT_EQ(Keys(), (std::vector<std::string>{saved, title, "Zzz"}));

  // After the duplicate, saved or abandoned, the field takes 50 characters again.
  Trigger("Duplizieren1");
  Click("BitBtn2");
  // The longer limit must not outlast the duplicate, so both other ways into the title field are
  // tried: editing the present card and entering a new one.
  for (const char* command : {"Editierungsichern1", "Neueinfgen1"}) {
    Trigger(command);
    form->Edit1->clear();
    // Real key presses are needed here, since the field's length limit is what is tested: 60 are
    // typed and 50 arrive.
    QTest::keyClicks(form->Edit1, QString(60, QLatin1Char('x')));
    EXPECT_EQ(form->Edit1->text(), QString(50, QLatin1Char('x'))) << command;
    Click("BitBtn2");
  }
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(MaintenanceTest, DuplicateThenAbortLeavesTheDatabase) {
  Start({{"Blues", 0}, {"Zzz", 1}});
  // Comparing the raw bytes of index and card file also catches a record that was appended without
  // an index entry, which a look at the keys alone would miss.
  const auto idx = ReadBytes(db.idx);
  const auto mus = ReadBytes(db.mus);
  Trigger("Duplizieren1");
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues (DUPLIKAT)"));
  Click("BitBtn2");
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(ReadBytes(db.mus), mus);
  // Aborting also takes the suffix out of the field, so the window shows the stored card again.
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
}

// ---- Export ----

TEST_F(MaintenanceTest, ExportWritesAOneCardDatabase) {
  // The card to export is at index position 1 but in record 5, so an export that confused the two
  // numbers would read the wrong record.
  Start({{"Adagio", 0}, {"Blues", 5, {{"Eins", "Anna", "1:00"}}, 1, "Tonhaus"}}, 1);
  const auto idx = ReadBytes(db.idx);
  // The name is given without an extension; the files are expected under "export.MUS".
  platform.file_names = {QString::fromStdString(Path("export"))};
  Trigger("Exportieren2");
  EXPECT_EQ(platform.file_filters.back(), QStringLiteral("Musik-Dateien (*.MUS)"));
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kExported)});
  const CardDatabase out = DatabasePathsFor(Path("export.MUS"));
  EXPECT_EQ(ReadLastIndex(out), 0);
  // The record is renumbered from 5 to 0, as the new database holds nothing else.
  EXPECT_EQ(ReadIndexEntry(out, 0), (IndexEntry{"Blues", 0}));
  EXPECT_EQ(ReadCard(out, 0), ReadCard(db, 5));
  EXPECT_EQ(ReadTrackList(out, 0), ReadTrackList(db, 5));
  // Each file is exactly one record long, so the gap before record 5 in the source is not carried
  // into the export.
  EXPECT_EQ(fs::file_size(out.mus), CardRecord::kSize);
  EXPECT_EQ(fs::file_size(out.idx), IndexEntry::kSize);
  EXPECT_EQ(fs::file_size(out.tag), kLastIndexSize);
  EXPECT_EQ(fs::file_size(out.dat), TrackListRecord::kSize);
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(form->card_file().CurrentPosition, 1);
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blues"));
  // Exporting does not switch databases: the window stays on the source, at the same card.
  EXPECT_EQ(form->card_file().Database, db);
}

TEST_F(MaintenanceTest, ExportOntoAnExistingDatabaseAsksFirst) {
  const CardDatabase other = BuildDatabase(Path("other.MUS"), {{"Alt", 0}, {"Uralt", 1}});
  const auto before = ReadBytes(other.idx);
  Start({{"Blues", 3, {{"Eins", "Anna", "1:00"}}}});
  platform.file_names = {QString::fromStdString(Path("other"))};
  // The first round declines the question, and the target must keep both its cards; the second
  // round agrees to it.
  platform.answers = {false};
  Trigger("Exportieren2");
  EXPECT_EQ(platform.Questions(), std::vector<QString>{U(kExists)});
  EXPECT_TRUE(platform.Notices().empty());
  EXPECT_EQ(ReadBytes(other.idx), before);
  EXPECT_EQ(Keys(other), (std::vector<std::string>{"Alt", "Uralt"}));

  // The name of the existing database as picked from the listing names the same files.
  platform.Clear();
  platform.file_names = {QString::fromStdString(Path("other.MUS"))};
  platform.answers = {true};
  Trigger("Exportieren2");
  EXPECT_EQ(platform.Questions(), std::vector<QString>{U(kExists)});
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kExported)});
  EXPECT_EQ(Keys(other), std::vector<std::string>{"Blues"});
  // The old database had two cards. The sizes show that its files were replaced as a whole, with
  // no remainder of the second card behind the new one.
  EXPECT_EQ(fs::file_size(other.mus), CardRecord::kSize);
  EXPECT_EQ(fs::file_size(other.idx), IndexEntry::kSize);
  EXPECT_EQ(ReadTrackList(other, 0).row(1).titel, "Eins");
  // Nothing but the four files is left beside the target (and the open database's lock).
  for (const auto& e : fs::directory_iterator(dir())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.find(kTempMarker) == std::string::npos || e.path().string() == db.idx + kTempMarker + "lock")
        << name;
  }
}

// The open database is recognised by the file a name leads to, not by its spelling: "./jazz" is
// another path to it and "link" reaches it through symbolic links. A plain comparison of the texts
// would let both overwrite the open files.
TEST_F(MaintenanceTest, ExportOntoTheOpenDatabaseIsRefused) {
  Start({{"Adagio", 0}, {"Blues", 1}});
  const auto idx = ReadBytes(db.idx);
  fs::create_symlink(db.mus, Path("link.MUS"));
  fs::create_symlink(db.idx, Path("link.IDX"));
  for (const char* chosen : {"jazz", "./jazz", "link"}) {
    platform.Clear();
    platform.file_names = {QString::fromStdString(Path(chosen))};
    Trigger("Exportieren2");
    EXPECT_EQ(platform.Notices(), std::vector<QString>{U("Die aktuelle Datei kann nicht überschrieben werden!")})
        << chosen;
    // The refusal comes before the question about overwriting, so the user is not asked to confirm
    // something that cannot be done.
    EXPECT_TRUE(platform.Questions().empty()) << chosen;
  }
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(ReadLastIndex(db), 1);
}

TEST_F(MaintenanceTest, ExportOntoADatabaseOpenInAnotherCopyWritesNothing) {
  const CardDatabase other = BuildDatabase(Path("other.MUS"), {{"Alt", 0}});
  const auto before = ReadBytes(other.idx);
  Start({{"Blues", 0}});
  // The lock is taken by the test itself and lives until the end of the test, so it covers both
  // the export and the erase below.
  const DatabaseLock held(other);
  platform.file_names = {QString::fromStdString(Path("other"))};
  // The question is answered with yes, so only the lock can be what stops the export.
  platform.answers = {true};
  Trigger("Exportieren2");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kDatabaseBusyNotice)});
  // The busy state has to end on the failing path too.
  EXPECT_FALSE(platform.busy);
  EXPECT_EQ(ReadBytes(other.idx), before);
  platform.Clear();
  platform.file_names = {QString::fromStdString(other.mus)};
  platform.answers = {true};
  Trigger("Lschen1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kDatabaseBusyNotice)});
  EXPECT_TRUE(fs::exists(other.mus));
}

// Another copy of the program in the same working directory is changing the safety copy: the
// delete with a safety copy and the restore say so and change nothing.
TEST_F(MaintenanceTest, ASafetyCopyHeldByAnotherCopyIsNotTouched) {
  Start({{"Adagio", 0}, {"Blues", 1}}, 1);
  // This first deletion creates the safety copy that is then held; its bytes are the reference for
  // the two refused commands.
  Delete(true, true);
  const auto idx = ReadBytes(db.idx);
  const auto copy = ReadBytes(Path("sicher.mu$"));
  // The safety copy is made of the same four files as a database, in the order card file, index,
  // last index, track lists, so the ordinary database lock works on it.
  const DatabaseLock held({Path("sicher.mu$"), Path("sicher.id$"), Path("sicher.ta$"), Path("sicher.da$")});
  platform.Clear();
  Delete(true, true);
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kDatabaseBusyNotice)});
  platform.Clear();
  Trigger("Wiederherstellen1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U(kDatabaseBusyNotice)});
  // A held safety copy is reported as a notice, not through the error box.
  EXPECT_TRUE(platform.Errors().empty());
  EXPECT_FALSE(platform.busy);
  EXPECT_EQ(ReadBytes(db.idx), idx);
  EXPECT_EQ(ReadBytes(Path("sicher.mu$")), copy);
}

// ---- Database files ----

TEST_F(MaintenanceTest, DirectoryShowsAllFilesAndChangesNothing) {
  // No database is open, and picking a file has no effect: the command only lets the user look.
  platform.file_names = {QString::fromStdString(Path("irgendwas.txt"))};
  Trigger("Verzeichnis1");
  EXPECT_EQ(platform.file_filters, std::vector<QString>{QStringLiteral("Alle Dateien (*.*)")});
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(fs::current_path(), dir());
}

// The working directory does not follow the real file dialog into the folder the user opened.
using RealFileDialogTest = TempDirTest;

TEST_F(RealFileDialogTest, TheWorkingDirectoryStaysWhereTheProgramStarted) {
  // This test uses the real Qt platform instead of the recording one, because only a real file
  // dialog could move the working directory.
  QtPlatform qt_platform;
  TForm1 window(qt_platform);
  fs::create_directory(Path("daten"));
  testing::WriteBytes(Path("daten/liste.txt"), {'x'});
  QString filter;
  QString folder;
  // The handler must be set up before the action is triggered, since the trigger does not return
  // until the modal dialog has closed.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // "fileNameEdit" is the object name inside Qt's own file dialog; a native system dialog has no
    // such child, and the test then fails with a message.
    auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (dialog == nullptr || name == nullptr) {
      ADD_FAILURE() << "no file dialog with a name field";
      // Without closing the dialog here the trigger below would wait forever.
      modal->close();
      return;
    }
    filter = dialog->nameFilters().join(QStringLiteral(";"));
    // The user goes into the folder, types a file's name and presses Enter.
    dialog->setDirectory(QString::fromStdString(Path("daten")));
    folder = dialog->directory().path();
    name->setText(QStringLiteral("liste.txt"));
    QTest::keyClick(name, Qt::Key_Return);
    // If Enter did not accept the name, the dialog is closed by hand so that the test can go on to
    // its checks.
    if (dialog->isVisible()) modal->close();
  });
  window.Action(QStringLiteral("Verzeichnis1"))->trigger();
  EXPECT_EQ(filter, QStringLiteral("Alle Dateien (*.*)"));
  // This proves that the dialog really was in the other folder; otherwise the unchanged working
  // directory would show nothing.
  EXPECT_EQ(fs::path(folder.toStdString()), dir() / "daten");
  EXPECT_EQ(fs::current_path(), dir());
}

TEST_F(MaintenanceTest, EraseAnotherDatabaseAfterTheQuestion) {
  Start({{"Adagio", 0}});
  fs::create_directory(Path("alt"));
  const CardDatabase other = BuildDatabase(Path("alt/rock.mus"), {{"Alt", 0}});
  fs::remove(other.tag);  // a missing file is skipped
  platform.file_names = {QString::fromStdString(Path("alt/rock"))};  // ".mus" is appended
  platform.answers = {false};
  Trigger("Lschen1");
  EXPECT_EQ(platform.Questions(), std::vector<QString>{U("Ausgewählte Datei wirklich löschen?\n" + other.mus)});
  EXPECT_EQ(platform.file_captions, std::vector<QString>{U("Löschen")});
  EXPECT_TRUE(fs::exists(other.mus));

  platform.Clear();
  platform.file_names = {QString::fromStdString(Path("alt/rock"))};
  platform.answers = {true};
  Trigger("Lschen1");
  EXPECT_TRUE(platform.Notices().empty());
  EXPECT_TRUE(platform.Errors().empty());
  // An empty folder means that no lock or temporary file of the erased database is left either.
  EXPECT_TRUE(fs::is_empty(Path("alt")));
  // A last index of 0 means the open database still has its one card.
  EXPECT_EQ(ReadLastIndex(db), 0);
}

// A picked name that ends in ".mus" in any case is the .MUS file itself, with the other three
// named as on the command line; a name of which no file exists says so and asks nothing.
TEST_F(MaintenanceTest, EraseTakesAPickedLowerCaseMusAsItIsOrSaysWhyNot) {
  Start({{"Adagio", 0}});
  // Lower, mixed and upper case are tried in turn; the question must repeat the name exactly as
  // picked, without a second extension.
  for (const char* name : {"klein.mus", "Gross.Mus", "ALT.MUS"}) {
    SCOPED_TRACE(name);
    const CardDatabase other = BuildDatabase(Path(name), {{"Alt", 0}});
    platform.Clear();
    platform.file_names = {QString::fromStdString(other.mus)};
    platform.answers = {true};
    Trigger("Lschen1");
    EXPECT_EQ(platform.Questions(), std::vector<QString>{U("Ausgewählte Datei wirklich löschen?\n" + other.mus)});
    EXPECT_TRUE(platform.Errors().empty());
    for (const std::string& p : {other.mus, other.idx, other.tag, other.dat}) EXPECT_FALSE(fs::exists(p)) << p;
  }
  platform.Clear();
  // No answer is prepared, because the missing file has to be reported before any question.
  platform.file_names = {QString::fromStdString(Path("fehlt.mus"))};
  Trigger("Lschen1");
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_EQ(platform.Errors(), std::vector<QString>{U("Datei nicht gefunden\n" + Path("fehlt.mus"))});
  EXPECT_EQ(Keys(), std::vector<std::string>{"Adagio"});
}

// The program's own dialog is captioned as the command.
TEST_F(MaintenanceTest, TheEraseDialogIsCaptionedLoeschen) {
  QString title;
  WhenModal([&title](QWidget* modal) {
    title = modal->windowTitle();
    modal->close();
  });
  QtPlatform qt;
  // Closing the dialog without a choice yields no file name.
  EXPECT_EQ(qt.GetOpenFileNameCaptioned(form.get(), U("Musikdatenbanken (*.MUS *.mus)"), U("Löschen")), std::nullopt);
  EXPECT_EQ(title, U("Löschen"));
}

// One write-protected file (root too) keeps the whole database: the error box names it before
// anything is asked, nothing erased.
TEST_F(MaintenanceTest, EraseOfADatabaseWithAWriteProtectedFileErasesNothing) {
  Start({{"Adagio", 0}});
  const CardDatabase other = BuildDatabase(Path("rock.MUS"), {{"Alt", 0}});
  // The protected file is not the one picked, so all four must be checked and not just the card
  // file. Root could open it for writing regardless, so the refusal has to rest on the permission
  // bits.
  fs::permissions(other.tag, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  platform.file_names = {QString::fromStdString(other.mus)};
  Trigger("Lschen1");
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_EQ(platform.Errors(), std::vector<QString>{U("Dateizugriff verweigert\n" + other.tag)});
  EXPECT_FALSE(platform.busy);
  for (const std::string& p : {other.mus, other.idx, other.tag, other.dat}) EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(MaintenanceTest, EraseIsThereWithoutAnOpenDatabase) {
  const CardDatabase other = BuildDatabase(Path("rock.MUS"), {{"Alt", 0}});
  // The disabled info command confirms that no database is open, while erasing remains available.
  EXPECT_FALSE(ActionEnabled("Info1"));
  platform.file_names = {QString::fromStdString(other.mus)};
  platform.answers = {true};
  Trigger("Lschen1");
  EXPECT_FALSE(fs::exists(other.mus));
  EXPECT_FALSE(fs::exists(other.dat));
}

TEST_F(MaintenanceTest, EraseOfTheOpenDatabaseIsRefusedHoweverItIsNamed) {
  Start({{"Adagio", 0}, {"Blues", 1}});
  fs::create_directory(Path("sub"));
  // Only the card file has a link here, whereas "sub" gets links to all four files; one shared
  // file must be enough for the refusal.
  fs::create_symlink(db.mus, Path("link.MUS"));
  for (const char* f : {"MUS", "IDX", "TAG", "DAT"}) {
    fs::create_symlink(Path(std::string("jazz.") + f), Path(std::string("sub/jazz.") + f));
  }
  for (const std::string& chosen : {Path("jazz.MUS"), Path("jazz"), Path("./jazz.MUS"), Path("sub/../jazz.MUS"),
                                    Path("link.MUS"), Path("sub/jazz.MUS")}) {
    platform.Clear();
    platform.file_names = {QString::fromStdString(chosen)};
    Trigger("Lschen1");
    EXPECT_EQ(platform.Notices(), std::vector<QString>{U("Die aktuelle Datei kann nicht gelöscht werden!")})
        << chosen;
    EXPECT_TRUE(platform.Questions().empty()) << chosen;
  }
  for (const std::string& p : {db.mus, db.idx, db.tag, db.dat}) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Blues"}));
}

// A database opened as "jazz" is "jazz.mus" with "jazz.IDX": another card file "jazz.MUS"
// beside it shares its index, so erasing it would destroy the open database.
TEST_F(MaintenanceTest, EraseOfACardFileSharingTheOpenIndexIsRefused) {
  db = BuildDatabase(Path("jazz.mus"), {{"Adagio", 0}, {"Blues", 1}});
  // One blank record makes this a card file of valid length. It has no index of its own.
  testing::WriteBytes(Path("jazz.MUS"), std::vector<uint8_t>(CardRecord::kSize, 0));
  Open(Path("jazz"));
  // The test depends on this: if "jazz" had opened "jazz.MUS", the refusal would only show that
  // the open card file itself is protected, not the shared index.
  ASSERT_EQ(form->card_file().Database.mus, Path("jazz.mus"));
  platform.file_names = {QString::fromStdString(Path("jazz.MUS"))};
  Trigger("Lschen1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{U("Die aktuelle Datei kann nicht gelöscht werden!")});
  EXPECT_TRUE(fs::exists(Path("jazz.MUS")));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Blues"}));
}

TEST_F(MaintenanceTest, InfoCountsOnlyFlagOneAsMarked) {
  // The flags are 1, 2, 0 and 1, so two of four cards count as marked. The window stands on
  // "Blues", whose flag 2 must neither be counted nor changed.
  Start({{"Adagio", 0, {}, 1}, {"Blues", 1, {}, 2}, {"Chanson", 2, {}, 0}, {"Dur", 3, {}, 1}}, 1);
  QString shown_path, shown_count, shown_max, caption;
  // Starts as true so that the check below fails if the dialog never appears.
  bool enabled = true;
  // The handler runs in place of the user while the dialog exists, so the values are copied out
  // for the checks afterwards.
  platform.dialogs.push_back([&](QDialog& d) {
    auto* dlg = dynamic_cast<TBtnBottomDlg3*>(&d);
    EXPECT_NE(dlg, nullptr);
    caption = d.windowTitle();
    shown_path = dlg->Edit1->text();
    // With the cursor at 0 a long path is shown from its beginning; the tooltip gives the whole of
    // it.
    EXPECT_EQ(dlg->Edit1->cursorPosition(), 0);
    EXPECT_EQ(dlg->Edit1->toolTip(), shown_path);
    shown_count = dlg->Edit2->text();
    shown_max = dlg->Edit3->text();
    enabled = dlg->Edit1->isEnabled() || dlg->Edit2->isEnabled() || dlg->Edit3->isEnabled();
    EXPECT_EQ(dlg->Label2->text(), U("Anzahl Datensätze / davon markiert:"));
    return QDialog::Accepted;
  });
  Trigger("Info1");
  EXPECT_EQ(caption, QStringLiteral("Datei-Info..."));
  EXPECT_EQ(shown_path, QString::fromStdString(db.mus));
  EXPECT_EQ(shown_count, QStringLiteral("4 / 2"));
  // The dot is the German thousands separator: two hundred thousand.
  EXPECT_EQ(shown_max, QStringLiteral("200.000"));
  EXPECT_FALSE(enabled);
  // The held card is untouched: an edit and save of it keeps its flag 2.
  EXPECT_EQ(form->card_file().HeldCard.marked, 2);
  Trigger("Editierungsichern1");
  Click("BitBtn1");
  EXPECT_EQ(ReadCard(db, 1).marked, 2);
}

TEST_F(MaintenanceTest, InfoWithoutTagFileIsAnError) {
  // The database has only just been created and no card was saved in it; the info command then
  // reports a missing file instead of a count of zero.
  platform.file_names = {QString::fromStdString(Path("neu"))};
  Trigger("NeueDateianlegen1");
  Trigger("Info1");
  EXPECT_EQ(platform.Errors(), std::vector<QString>{U("Datei nicht gefunden")});
}

}  // namespace
}  // namespace musik::testing
