// Window tests of the track list: new, changed and deleted tracks through the dialog "Neuer Titel...".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <array>
#include <filesystem>
#include <functional>

#include "cards/track_dialog_ui.h"
#include "cards/track_list_commands_ui.h"
#include "settings/settings_commands_ui.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/grid_text_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {
namespace {

using Row = std::array<QString, 3>;

// Fixture without a SetUp of its own: each test that needs cards calls Start() with them. Dialogs
// and answers are queued before the command that uses them, and the results are checked in the
// grid, in the held list and in the file.
class TrackListTest : public FormTest {
 protected:
  // Opens a database of the cards and shows the page "Titelverz.".
  void Start(const std::vector<TestCard>& cards) {
    // The file name is the same at each call, so a test may call Start() again to put fresh cards
    // in place of changed ones, as the loops over several cases do.
    db = BuildDatabase(Path("jazz.MUS"), cards);
    Open(db.mus);
    // The page decides what some commands act on: with it in front, "Editierungsichern1" changes
    // the selected track.
    Trigger("Bemerkung1");
    ASSERT_TRUE(form->OnTrackListPage());
  }

  // Queues the track dialog: it records what it was opened with, types the three texts and
  // closes with OK (or Abbruch when `ok` is false).
  void Dialog(const Row& typed, bool ok = true) {
    // The script runs later, inside the command, when Dialog() has long returned; `typed` and `ok`
    // are therefore captured by value.
    platform.dialogs.push_back([this, typed, ok](QDialog& d) {
      EXPECT_EQ(d.objectName(), QStringLiteral("BtnBottomDlg2"));
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Neuer Titel..."));
      Row opened;
      for (int i = 0; i < 3; ++i) {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1));
        // Read before setText() overwrites it, so `presets` gets what the command had put into the
        // field.
        opened[static_cast<std::size_t>(i)] = edit->text();
        edit->setText(typed[static_cast<std::size_t>(i)]);
      }
      presets.push_back(opened);
      // Stands for the result of exec(). The dialog does not run modally here, so its keys and
      // buttons play no part; tests that need them call exec() in a script of their own.
      return ok ? QDialog::Accepted : QDialog::Rejected;
    });
  }

  void Add() { form->Run([this] { form->track_list().AddTrack(); }); }
  void Edit() { form->Run([this] { form->track_list().EditTrack(); }); }
  // Selects a cell of grid row r (1 = the first track) as a click would.
  void Select(int r) { form->StringGrid1->setCurrentCell(r - 1, 1); }

  Row Shown(int r) const {
    Row row;
    for (int c = 0; c < 3; ++c) {
      const QTableWidgetItem* item = form->StringGrid1->item(r - 1, c);
      row[static_cast<std::size_t>(c)] = item == nullptr ? QStringLiteral("<none>") : item->text();
    }
    return row;
  }
  // Reads the file anew, independent of the list the window holds.
  TrackListRecord Stored(int32_t record) const { return ReadTrackList(db, record); }

  CardDatabase db;
  // One entry for each scripted Dialog() that was opened, in order. platform.Clear() does not
  // touch it.
  std::vector<Row> presets;
};

Row RowOf(const Track& t) {
  // fromStdString() reads UTF-8; the tracks compared through this helper are plain ASCII, which is
  // the same in both encodings.
  return {QString::fromStdString(t.titel), QString::fromStdString(t.interpret), QString::fromStdString(t.zeit)};
}

// No text occurs twice, so a row that is shifted, swapped or mixed with another cannot pass for
// the right one.
const std::vector<Track> kThree = {{"Eins", "Anna", "1:00"}, {"Zwei", "Bert", "2:00"}, {"Drei", "Carl", "3:00"}};

TEST_F(TrackListTest, AddingTheFirstTrackStoresItAndLeavesOneEmptyRow) {
  Start({{"Blue", 0, {}, 0, "Tonhaus"}});
  // A card without tracks shows the heading and one empty row, which makes 2.
  ASSERT_EQ(form->track_list().GridRowCount(), 2);
  Dialog({"So What", "Miles Davis", "4:35 min"});
  platform.answers = {true};
  Add();
  EXPECT_EQ(platform.Questions(), (std::vector<QString>{QString::fromUtf8("Titel einfügen?")}));
  const TrackListRecord stored = Stored(0);
  EXPECT_EQ(stored.row_count, 1);
  // The stored time holds five characters, so "4:35 min" is cut to "4:35 " with the space kept.
  EXPECT_EQ(stored.row(1), (Track{"So What", "Miles Davis", "4:35 "}));
  EXPECT_EQ(form->track_list().GridRowCount(), 3);  // heading, the track, one empty row
  EXPECT_EQ(Shown(1), (Row{"So What", "Miles Davis", "4:35 "}));
  EXPECT_EQ(Shown(2), (Row{"", "", ""}));
  // The list held in memory must match the file after the write, as the next change starts from
  // it.
  EXPECT_EQ(form->card_file().HeldTracks, stored);
  EXPECT_FALSE(platform.busy);
  EXPECT_TRUE(platform.Notices().empty());
}

TEST_F(TrackListTest, AddingToTracksAppendsOneGridRow) {
  Start({{"A", 0}, {"Blue", 1, kThree}});
  Click("BitBtn13");
  // Heading and three tracks: a card loaded with tracks has no empty row after them, unlike one
  // that began empty.
  ASSERT_EQ(form->track_list().GridRowCount(), 4);
  Dialog({"Vier", "Dora", "4:00"});
  platform.answers = {true};
  Add();
  const TrackListRecord stored = Stored(1);
  EXPECT_EQ(stored.row_count, 4);
  EXPECT_EQ(stored.row(4), (Track{"Vier", "Dora", "4:00"}));
  // The command writes a whole list record, so the earlier rows are checked as well.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(stored.row(r), kThree[static_cast<std::size_t>(r - 1)]);
  EXPECT_EQ(form->track_list().GridRowCount(), 5);
  EXPECT_EQ(Shown(4), (Row{"Vier", "Dora", "4:00"}));
  EXPECT_EQ(Stored(0).row_count, 0);  // the other card's list is untouched
}

TEST_F(TrackListTest, PerformerIsTakenFromTheCardOnlyWithCarryOver) {
  Start({{"Blue", 0, {}, 0, "Tonhaus"}});
  ASSERT_TRUE(form->Action("Interpretbernehmen1")->isChecked());
  Dialog({"Eins", "Tonhaus", ""});
  platform.answers = {true};
  Add();
  // Switches the carry-over off; it was on at the start. The second dialog then opens without a
  // performer, which also shows that the first track's "Tonhaus" is not carried on.
  Trigger("Interpretbernehmen1");
  ASSERT_FALSE(form->Action("Interpretbernehmen1")->isChecked());
  Dialog({"Zwei", "", ""});
  platform.answers = {true};
  Add();
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0], (Row{"", "Tonhaus", ""}));
  EXPECT_EQ(presets[1], (Row{"", "", ""}));
  EXPECT_EQ(Stored(0).row(2), (Track{"Zwei", "", ""}));
}

TEST_F(TrackListTest, CancelAsksNothingAndNeinChangesNothing) {
  Start({{"Blue", 0, kThree}});
  Select(2);
  // The data file's bytes are taken before any command, so even a rewrite that changed a single
  // byte would show.
  const std::vector<uint8_t> before = ReadBytes(db.dat);
  const TrackListRecord held = form->card_file().HeldTracks;

  Dialog({"X", "Y", "Z"}, false);
  Add();
  Dialog({"X", "Y", "Z"}, false);
  Edit();
  EXPECT_TRUE(platform.Questions().empty());

  Dialog({"X", "Y", "Z"});
  Dialog({"X", "Y", "Z"});
  // Three answers for two dialogs: deleting asks its question without opening a dialog.
  platform.answers = {false, false, false};
  Add();
  Edit();
  Trigger("Lschen2");
  EXPECT_EQ(platform.Questions(), (std::vector<QString>{QString::fromUtf8("Titel einfügen?"),
                                                         QString::fromUtf8("Titel ändern?"),
                                                         QString::fromUtf8("Aktuellen Titel löschen?")}));
  EXPECT_EQ(ReadBytes(db.dat), before);
  EXPECT_EQ(form->card_file().HeldTracks, held);
  EXPECT_EQ(form->track_list().GridRowCount(), 4);
  EXPECT_EQ(Shown(2), (Row{"Zwei", "Bert", "2:00"}));

  // A cancel after a Nein asks nothing either.
  Dialog({"X", "Y", "Z"}, false);
  Add();
  // Questions add up until platform.Clear(), so an unchanged 3 means that the last cancel asked
  // nothing.
  EXPECT_EQ(platform.Questions().size(), 3u);
}

TEST_F(TrackListTest, DeletingATrackMovesTheRestUp) {
  struct Case {
    int row;
    const char* command;
    std::vector<Track> left;
  };
  // Middle, last and first track. Only the last leaves the others where they are; the first makes
  // both of them move.
  const Case cases[] = {
      {2, "Lschen2", {kThree[0], kThree[2]}},
      {3, "BitBtn10", {kThree[0], kThree[1]}},  // the last one: nothing moves
      {1, "Lschen2", {kThree[1], kThree[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Start({{"A", 0}, {"Blue", 1, kThree}});
    Click("BitBtn13");
    Select(c.row);
    ASSERT_EQ(form->track_list().SelectedTrackRow, c.row);
    platform.answers = {true};
    // The button and the menu command must lead to the same deletion, so the cases use both.
    if (std::string_view(c.command) == "BitBtn10") {
      Click(c.command);
    } else {
      Trigger(c.command);
    }
    EXPECT_EQ(platform.Questions().back(), QString::fromUtf8("Aktuellen Titel löschen?"));
    const TrackListRecord stored = Stored(1);
    EXPECT_EQ(stored.row_count, 2);
    EXPECT_EQ(stored.row(1), c.left[0]);
    EXPECT_EQ(stored.row(2), c.left[1]);
    EXPECT_EQ(stored.row(3), Track{});
    // Row 3 of the record is empty in the file, not just with a zero length.
    const std::vector<uint8_t> dat = ReadBytes(db.dat);
    // "Blue" has record number 1, so its list begins one record length into the file.
    const std::size_t rec = TrackListRecord::kSize;
    // 26 bytes are the length byte and 25 characters of a title, and the 6 below are the length
    // byte and 5 characters of a time. The old text must be gone, not merely hidden by a length of
    // 0.
    for (std::size_t i = 0; i < 26; ++i) EXPECT_EQ(dat[rec + TrackTitleOffset(3) + i], 0) << i;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(dat[rec + TrackTimeOffset(3) + i], 0) << i;
    // Two tracks, the heading and one empty row.
    EXPECT_EQ(form->track_list().GridRowCount(), 4);
    EXPECT_EQ(Shown(1), RowOf(c.left[0]));
    EXPECT_EQ(Shown(2), RowOf(c.left[1]));
    EXPECT_EQ(Shown(3), (Row{"", "", ""}));
    // The selection stays in place, on a track.
    EXPECT_EQ(form->track_list().SelectedTrackRow, std::min(c.row, 2));
    EXPECT_EQ(form->StringGrid1->currentRow(), std::min(c.row, 2) - 1);
    EXPECT_FALSE(platform.busy);
    platform.Clear();
  }
}

TEST_F(TrackListTest, ChangedTrackIsStoredAndShownAgainFromTheFile) {
  Start({{"A", 0, kThree}, {"B", 1}});
  Select(2);
  // The two long texts are cut in different places: the performer to 25 characters by the field's
  // limit, the time to "12:34" only on storing, since its field takes far more.
  Dialog({"Zwei neu", std::string(30, 'b').c_str(), "12:34:56"});
  platform.answers = {true};
  Edit();
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0], RowOf(kThree[1]));  // opened with the selected track
  EXPECT_EQ(platform.Questions(), (std::vector<QString>{QString::fromUtf8("Titel ändern?")}));
  const Track changed{"Zwei neu", std::string(25, 'b'), "12:34"};
  EXPECT_EQ(Stored(0).row(2), changed);
  EXPECT_EQ(Stored(0).row_count, 3);
  EXPECT_EQ(form->track_list().GridRowCount(), 4);  // unchanged
  EXPECT_EQ(Shown(2), RowOf(changed));

  // Going to the next card and back fills the grid from the file again, so the rows below are what
  // was stored and not what the edit left on screen.
  Click("BitBtn13");
  EXPECT_EQ(form->track_list().GridRowCount(), 2);
  Click("BitBtn12");
  EXPECT_EQ(Shown(1), RowOf(kThree[0]));
  EXPECT_EQ(Shown(2), RowOf(changed));
  EXPECT_EQ(Shown(3), RowOf(kThree[2]));
  EXPECT_FALSE(platform.busy);
}

TEST_F(TrackListTest, EditAndDeleteNeedASelectedTrack) {
  const QString notice = QString::fromUtf8("Bitte wählen Sie zuerst einen Titel aus.");
  // A card without tracks: the grid's only row is empty.
  Start({{"Leer", 0}, {"Voll", 1, kThree}});
  // The selection is 1 even without tracks. A row number above 0 is therefore not enough for a
  // command; it must also lie within the stored tracks.
  ASSERT_EQ(form->track_list().SelectedTrackRow, 1);
  Edit();
  Trigger("Lschen2");
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{notice, notice}));

  // The empty row after the last track, as a deletion leaves it.
  Click("BitBtn13");
  // This deletion is answered with Ja and leaves two tracks with an emptied row 3. The selection
  // moves up to row 2, so row 3 has to be selected again for the refused commands.
  Select(3);
  platform.answers = {true};
  Trigger("Lschen2");
  ASSERT_EQ(form->track_list().GridRowCount(), 4);
  Select(3);
  Click("BitBtn10");
  Edit();
  // Two notices came from the empty card and two from the emptied row, one each for deleting and
  // editing.
  EXPECT_EQ(platform.Notices().size(), 4u);
  EXPECT_EQ(platform.Notices().back(), notice);

  // No row at all.
  form->track_list().SelectedTrackRow = 0;
  Edit();
  EXPECT_EQ(platform.Notices().size(), 5u);
  EXPECT_EQ(platform.Questions().size(), 1u);  // only the one deletion asked
  EXPECT_EQ(Stored(1).row_count, 2);
}

TEST_F(TrackListTest, FullTrackListTakesNoFurtherTrack) {
  std::vector<Track> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back({"T" + std::to_string(i), "", ""});
  Start({{"Voll", 0, hundred}});
  const std::vector<uint8_t> before = ReadBytes(db.dat);
  Add();  // no dialog is queued: none may open
  EXPECT_EQ(platform.Notices(), (std::vector<QString>{QString::fromUtf8("Das Titelverzeichnis ist voll (100 Titel).")}));
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_EQ(ReadBytes(db.dat), before);
  // Heading and 100 tracks: the refused command adds no row.
  EXPECT_EQ(form->track_list().GridRowCount(), 101);
}

TEST_F(TrackListTest, HundredTracksAddedToAnEmptyCardShowOneEmptyRowAfterThem) {
  Start({{"Leer", 0}});
  ASSERT_EQ(form->track_list().GridRowCount(), 2);
  for (int i = 1; i <= 100; ++i) {
    Dialog({QStringLiteral("T%1").arg(i), "", ""});
    platform.answers.push_back(true);
    Add();
    // Starting from heading and empty row, the grid grows by one for each track and keeps its
    // empty row: 3 after the first, 102 after the hundredth.
    ASSERT_EQ(form->track_list().GridRowCount(), i + 2) << i;  // one more each time
  }
  EXPECT_EQ(Stored(0).row_count, 100);
  // The widget does not count the heading, so 102 grid rows are 101 here. The last one exists only
  // on screen, as the record is full with 100 tracks.
  EXPECT_EQ(form->StringGrid1->rowCount(), 101);  // 100 tracks and one empty row under the heading
  EXPECT_EQ(Shown(100), (Row{"T100", "", ""}));
  EXPECT_EQ(Shown(101), (Row{"", "", ""}));
  EXPECT_TRUE(platform.Notices().empty());
}

// The three columns fit the grid with its scroll bar: "Zeit" shows its times whole.
TEST_F(TrackListTest, AllThreeColumnsLieInsideTheGrid) {
  std::vector<Track> tracks;
  // Wide letters at the full 25 characters strain the column widths, and 40 rows make the vertical
  // scroll bar appear, which takes its share of the width.
  for (int i = 0; i < 40; ++i) tracks.push_back({std::string(25, 'W'), std::string(25, 'W'), "59:59"});
  Start({{"Lang", 0, tracks}});
  form->show();
  // Sizes and scroll bars are settled only once the window is laid out and exposed; measured
  // earlier, the widths would mean little.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTableWidget* grid = form->StringGrid1;
  const QHeaderView* heads = grid->horizontalHeader();
  ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
  for (int column = 0; column < 3; ++column) {
    EXPECT_GE(heads->sectionViewportPosition(column), 0) << column;
    // A column's position plus its width is its right edge, which must not pass the visible width.
    EXPECT_LE(heads->sectionViewportPosition(column) + heads->sectionSize(column), grid->viewport()->width()) << column;
  }
  EXPECT_TRUE(CellShowsWholeText(grid, grid->model()->index(0, 2)));
  EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TrackListTest, SelectionFollowsTheGridAndMovesWithShorterCards) {
  Start({{"A", 0, kThree}, {"B", 1, {kThree[0]}}});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTableWidget* grid = form->StringGrid1;
  ASSERT_EQ(form->track_list().SelectedTrackRow, 1);
  EXPECT_TRUE(grid->item(0, 0)->isSelected());
  // A real click at the middle of a cell in widget row 2, which is track 3. It goes through the
  // grid's own selection and not through Select().
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 1)).center());
  EXPECT_EQ(form->track_list().SelectedTrackRow, 3);
  EXPECT_TRUE(grid->item(2, 1)->isSelected());

  // A card with one track: the selection moves onto it and is shown there.
  Click("BitBtn13");
  EXPECT_EQ(form->track_list().SelectedTrackRow, 1);
  EXPECT_TRUE(grid->item(0, 1)->isSelected());
  // Deleting without selecting again shows that the moved selection is usable: were it still 3,
  // the command would only give its notice.
  platform.answers = {true};
  Trigger("Lschen2");
  EXPECT_EQ(Stored(1).row_count, 0);
}

// The same step to a shorter card without form->show(): moving the selection must not depend on
// the grid being painted or laid out.
TEST_F(TrackListTest, HiddenGridMovesTheSelectionToo) {
  Start({{"A", 0, kThree}, {"B", 1, {kThree[0]}}});
  Select(3);
  Click("BitBtn13");
  EXPECT_EQ(form->track_list().SelectedTrackRow, 1);
  EXPECT_TRUE(form->StringGrid1->item(0, 1)->isSelected());
}

TEST_F(TrackListTest, WriteFailureShowsTheErrorAndKeepsTheFileAndTheHeldList) {
  // Each command's write fails as on a full disk: the file, the held list and the grid keep
  // the old tracks, so the next change stores exactly itself.
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"new", [this] { Dialog({"Vier", "Dora", "4:00"}); Add(); }},
      {"edit", [this] { Select(2); Dialog({"Anders", "Emil", "9:00"}); Edit(); }},
      {"delete", [this] { Select(1); Trigger("Lschen2"); }},
  };
  for (const auto& [name, command] : commands) {
    Start({{"Blue", 0, kThree}});
    const std::vector<uint8_t> before = ReadBytes(db.dat);
    platform.answers = {true};
    // Armed only after Start(), so that building and opening the database is not hit, and cleared
    // right after the command so that the later edit can write.
    InjectWriteFault(1, 101);
    command();
    InjectWriteFault(0, 0);
    EXPECT_EQ(platform.Errors(), (std::vector<QString>{QString::fromUtf8("Kapazität des Datenträgers erschöpft")}))
        << name;
    platform.Clear();
    EXPECT_FALSE(platform.busy) << name;
    EXPECT_EQ(ReadBytes(db.dat), before) << name;
    // A held list that had already taken the change would differ from the file here, although the
    // file itself is intact.
    EXPECT_EQ(form->card_file().HeldTracks, Stored(0)) << name;
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(Shown(r), RowOf(kThree[static_cast<std::size_t>(r - 1)])) << name;
    // The next change stores only itself.
    Select(3);
    Dialog({"Drei neu", "Carl", "3:30"});
    platform.answers = {true};
    Edit();
    // A failed change left in memory would be written along with this one: "new" would give 4
    // tracks, "delete" 2, and "edit" would put "Anders" in row 2.
    const TrackListRecord stored = Stored(0);
    EXPECT_EQ(stored.row_count, 3) << name;
    EXPECT_EQ(stored.row(2).titel, "Zwei") << name;
    EXPECT_EQ(stored.row(3).titel, "Drei neu") << name;
  }
}

TEST_F(TrackListTest, TrackDialogControls) {
  TBtnBottomDlg2* d = form->track_list().BtnBottomDlg2();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(form->findChild<QDialog*>(QStringLiteral("BtnBottomDlg2")), d);
  EXPECT_TRUE(d->isModal());
  // Equal smallest and largest sizes mean that the dialog cannot be resized.
  EXPECT_EQ(d->minimumSize(), d->maximumSize());
  EXPECT_FALSE(d->isVisible());
  const char* const labels[][2] = {{"Label1", "Titel:"}, {"Label2", "Interpret:"}, {"Label3", "Zeit:"}};
  for (const auto& l : labels) EXPECT_EQ(d->findChild<QLabel*>(l[0])->text(), QString::fromUtf8(l[1]));
  EXPECT_EQ(d->Edit1->maxLength(), 25);
  EXPECT_EQ(d->Edit2->maxLength(), 25);
  // The time field is hardly limited, unlike the other two; a longer time is cut when the track is
  // stored.
  EXPECT_GT(d->Edit3->maxLength(), 255);
  EXPECT_EQ(d->OKBtn->text(), QStringLiteral("OK"));
  EXPECT_EQ(d->CancelBtn->text(), QStringLiteral("Abbruch"));
  EXPECT_EQ(d->HelpBtn->text(), QStringLiteral("&Hilfe"));
  EXPECT_TRUE(d->OKBtn->isDefault());

  // Shown, the title field has the focus; Escape cancels, Return takes OK.
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d));
  EXPECT_EQ(QApplication::focusWidget(), d->Edit1);
  QTest::keyClick(d, Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Rejected);
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d));
  // Centred on the screen, within the window frame.
  EXPECT_LE((d->frameGeometry().center() - d->screen()->availableGeometry().center()).manhattanLength(), 4);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Eins"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d->result(), QDialog::Accepted);

  // QTest sends the click straight to the button, so it arrives although Return has already closed
  // the dialog. The help call carries the window's help file and 0.
  QTest::mouseClick(d->HelpBtn, Qt::LeftButton);
  ASSERT_EQ(platform.help_calls.size(), 1u);
  EXPECT_EQ(platform.help_calls[0], std::make_pair(form->HelpFile, 0));
}

// A real modal run: the dialog opens with the focus in the title field, so what the user types
// goes there; Enter on an empty title stores nothing and keeps the dialog open with the
// notice; Enter on the typed title and Enter on the question store the track.
TEST_F(TrackListTest, TypingGoesIntoTheTitleAndAnEmptyTitleIsNotStored) {
  Start({{"Blue", 0, {}, 0, "Tonhaus"}});
  form->show();
  const auto real_run = [this](std::function<void(TBtnBottomDlg2&)> keys) {
    platform.dialogs.push_back([keys](QDialog& d) {
      // Has to be set up before exec(), which does not return until the dialog is closed.
      // Capturing by reference is sound because the keys run while this function is still waiting
      // in exec().
      WhenModal([&](QWidget* modal) {
        // Casting to a reference throws if the modal widget is some other window, so the keys
        // cannot go to the wrong one.
        auto& dialog = dynamic_cast<TBtnBottomDlg2&>(*modal);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1);
        keys(dialog);
      });
      return d.exec();
    });
  };
  // New track: Enter twice on the empty title, then Escape.
  real_run([](TBtnBottomDlg2& d) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), d.Edit1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // Ends the modal run. The two refused Enters leave the dialog open, and exec() would otherwise
    // keep waiting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  Click("BitBtn9");
  EXPECT_EQ(platform.Notices(), std::vector<QString>(2, QString::fromUtf8("Der Titel muß angegeben werden.")));
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_EQ(Stored(0).row_count, 0);
  // Typed at once, Enter, and Ja to "Titel einfügen?".
  platform.Clear();
  platform.answers = {true};
  real_run([](TBtnBottomDlg2&) {
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("So What"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Click("BitBtn9");
  EXPECT_EQ(platform.Questions(), std::vector<QString>{QString::fromUtf8("Titel einfügen?")});
  EXPECT_EQ(Stored(0).row_count, 1);
  // Only the title was typed; the performer is the card's "Tonhaus", put in by the carry-over.
  EXPECT_EQ(Stored(0).row(1), (Track{"So What", "Tonhaus", ""}));
  // Changing the track: the focus in its title; the title emptied is not stored either.
  platform.Clear();
  Select(1);
  real_run([](TBtnBottomDlg2& d) {
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("So What"));
    d.Edit1->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  // On the track list page this command opens the track dialog for the selected row.
  Trigger("Editierungsichern1");
  EXPECT_EQ(platform.Notices(), std::vector<QString>{QString::fromUtf8("Der Titel muß angegeben werden.")});
  EXPECT_EQ(Stored(0).row(1).titel, "So What");
}

// A dialog closed as accepted with an empty title (as a script may) stores nothing either.
TEST_F(TrackListTest, AnAcceptedEmptyTitleStoresNothing) {
  Start({{"Blue", 0, kThree}});
  // This script returns Accepted without passing the dialog's own check on Enter, so the refusal
  // must come from the commands. No answer is queued, as no question may be asked.
  Dialog({"", "Dora", "4:00"});
  Add();
  Select(2);
  Dialog({"", "Bert", "2:00"});
  Edit();
  EXPECT_TRUE(platform.Questions().empty());
  EXPECT_EQ(Stored(0).row_count, 3);
  EXPECT_EQ(Stored(0).row(2), kThree[1]);
}

TEST_F(TrackListTest, TitleOfThirtyCharactersIsRefusedAfterTwentyFive) {
  Start({{"Blue", 0}});
  const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
  platform.dialogs.push_back([&](QDialog& d) {
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // keyClicks() types one character at a time, so the field itself turns away characters 26 to
    // 30 and the text ends with "y".
    QTest::keyClicks(edit, thirty);
    EXPECT_EQ(edit->text(), thirty.left(25));
    QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("Edit3")), QStringLiteral("4:35 min"));
    return QDialog::Accepted;
  });
  platform.answers = {true};
  Add();
  EXPECT_EQ(Stored(0).row(1).titel, thirty.left(25).toStdString());
  EXPECT_EQ(Stored(0).row(1).zeit, "4:35 ");
}

TEST_F(TrackListTest, TracksSurviveQuitAndRestart) {
  form->Run([this] { form->settings().FormActivate(); });  // first start, no profile yet
  // Positions and record numbers differ on purpose: "Blue" is the second card but owns record 0,
  // so a list stored by position would land in another card's record.
  Start({{"Adagio", 2}, {"Blue", 0, {}, 0, "Tonhaus"}, {"Zebra", 1}});
  Click("BitBtn13");
  ASSERT_EQ(form->Edit1->text(), QStringLiteral("Blue"));
  const std::vector<Row> typed = {{"So What", "Tonhaus", "9:22"}, {"Freddie", "Tonhaus", "9:46"},
                                  {"Blue in Green", "Bill Evans", "5:37"}};
  for (const Row& r : typed) {
    Dialog(r);
    platform.answers.push_back(true);
    Add();
  }
  // Leaving the program asks a question, which is answered with Ja.
  platform.answers.push_back(true);
  Trigger("Beenden1");
  ASSERT_TRUE(std::filesystem::exists("zavur20.pro"));

  // The old window is destroyed before the new one is built. Assigning directly would construct
  // the second while the first still exists.
  form.reset();
  form = std::make_unique<TForm1>(platform);
  form->Run([this] { form->settings().FormActivate(); });
  EXPECT_EQ(platform.Errors(), std::vector<QString>{});
  // The new window comes back to the card that was shown on leaving, position 2 of 3.
  EXPECT_EQ(Counter(), QStringLiteral("2/3"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Blue"));
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Tonhaus"));
  // Loaded from the file, the grid has the heading and three tracks. The empty row it kept while
  // tracks were being added is gone.
  EXPECT_EQ(form->track_list().GridRowCount(), 4);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Shown(r), typed[static_cast<std::size_t>(r - 1)]) << r;
  EXPECT_EQ(Stored(0).row_count, 3);
  EXPECT_EQ(Stored(1).row_count, 0);
  EXPECT_EQ(Stored(2).row_count, 0);
}

}  // namespace
}  // namespace musik::testing
