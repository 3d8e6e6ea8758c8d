// Window tests of card entry's track list: the empty list of a new card, and "CD einlesen",
// which reads the disc in the drive (the scripted disc) into the card being entered.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <array>
#include <fstream>
#include <iterator>

#include "window/text_ui.h"
#include "store/card_database.h"
#include "store/index.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

using Row = std::array<QString, 3>;

// Serves both as the stored tracks of "Adagio" and as the expected list after an abort, a Nein or
// a failed read.
const std::vector<Track> kTwo = {{"Eins", "Anna", "1:00"}, {"Zwei", "Bert", "2:00"}};

// Binary mode keeps line ends from being translated, so two results compare byte for byte. A file
// that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EntryTracksTest : public FormTest {
 protected:
  // Opens a database of one marked card "Adagio" with two tracks.
  void SetUp() override {
    FormTest::SetUp();
    db = BuildDatabase(Path("jazz.MUS"), {{"Adagio", 0, kTwo, 1}});
    Open(db.mus);
  }
  // Begins card entry with the menu command and brings the page "Titelverz." to the front, as
  // a click on its tab does.
  void Begin(const char* command) {
    form->TabbedNotebook1->setCurrentIndex(0);  // on "Titelverz." new and edit work on a track
    Trigger(command);
    form->TabbedNotebook1->setCurrentIndex(1);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(form->OnTrackListPage());
  }
  void ReadCd() { Trigger("CDeinlesen1"); }

  // The grid's rows as shown.
  std::vector<Row> Shown() const {
    std::vector<Row> rows;
    for (int r = 0; r < form->StringGrid1->rowCount(); ++r) {
      Row row;
      for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* item = form->StringGrid1->item(r, c);
        // A cell without an item reads as empty text, so the comparisons with RowsOf() do not tell
        // the two apart.
        row[static_cast<std::size_t>(c)] = item == nullptr ? QString() : item->text();
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The track list stored for the shown card.
  TrackListRecord StoredTracks() const {
    // Track lists are found by record number, not by position, so the index entry at the shown
    // position is looked up first. A newly saved card need not have the same number for both.
    return ReadTrackList(db, ReadIndexEntry(db, form->card_file().CurrentPosition).record_number);
  }
  std::array<std::string, 4> Files() const { return {Bytes(db.mus), Bytes(db.dat), Bytes(db.idx), Bytes(db.tag)}; }

  CardDatabase db;
};

// Builds the grid expected for stored tracks. Their texts are Windows-1252 bytes, so "\xFC" has to
// be decoded to "ü" before it can equal a cell's text.
std::vector<Row> RowsOf(const std::vector<Track>& tracks) {
  std::vector<Row> rows;
  for (const Track& t : tracks) {
    rows.push_back({FromCp1252(t.titel), FromCp1252(t.interpret), FromCp1252(t.zeit)});
  }
  if (rows.empty()) rows.push_back({});  // an empty list shows one empty row
  return rows;
}

// Rows of the record count from 1 up to row_count; a count of 0 gives an empty vector.
std::vector<Track> TracksOf(const TrackListRecord& list) {
  std::vector<Track> tracks;
  for (int r = 1; r <= list.row_count; ++r) tracks.push_back(list.row(r));
  return tracks;
}

TEST_F(EntryTracksTest, NewCardShowsAnEmptyTrackListAndAClearMarkUntilAbort) {
  struct Case {
    const char* command;
    bool own_card_shown;
  };
  // The three commands run in one window, so each pass depends on the abort of the pass before.
  // The two ASSERTs at the top stop the test if the stored card did not come back.
  for (const Case& c : {Case{"Neueinfgen1", false}, Case{"Duplizieren1", false}, Case{"Editierungsichern1", true}}) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(Shown(), RowsOf(kTwo));
    ASSERT_TRUE(form->CheckBox1->isChecked());
    Begin(c.command);
    EXPECT_EQ(Shown(), c.own_card_shown ? RowsOf(kTwo) : RowsOf({}));
    EXPECT_EQ(form->CheckBox1->isChecked(), c.own_card_shown);
    Click("BitBtn2");
    EXPECT_EQ(Shown(), RowsOf(kTwo));
    EXPECT_TRUE(form->CheckBox1->isChecked());
  }
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(EntryTracksTest, MenuRowIsOnDuringCardEntryOnly) {
  QAction* item = form->Action(QStringLiteral("CDeinlesen1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("&CD einlesen"));
  EXPECT_EQ(item->statusTip(), QStringLiteral("Liest die Titel der eingelegten CD in das Titelverzeichnis."));
  const QList<QAction*> menu = form->findChild<QMenu*>(QStringLiteral("Bearbeitung1"))->actions();
  // indexOf() gives -1 for an action that is not in the menu, and no other index plus one can
  // equal that. The line therefore proves both that the row is in this menu and that it stands
  // right below "Lschen2".
  EXPECT_EQ(menu.indexOf(item), menu.indexOf(form->Action(QStringLiteral("Lschen2"))) + 1);
  EXPECT_FALSE(item->isEnabled());
  for (const char* command : {"Neueinfgen1", "Editierungsichern1"}) {
    Begin(command);
    EXPECT_TRUE(item->isEnabled()) << command;
    Click("BitBtn2");
    EXPECT_FALSE(item->isEnabled()) << command;
  }
  EXPECT_TRUE(platform.Errors().empty());
}

// An audio CD plays 75 sectors a second, which gives the expected times: 18375 / 75 = 245 s =
// "4:05", 4650 / 75 = 62 s = "1:02", and together 307 s = "5:07".
CdTrack Audio(int number, int32_t first, int32_t sectors) { return {number, first, sectors, true}; }

// A new card is read from the disc and saved with OK: the grid, the fields taken from the disc
// and the stored track list.
TEST_F(EntryTracksTest, DiscFillsTheNewCardsTrackListAndEmptyFieldsAndIsSavedWithIt) {
  std::vector<CdTrack> ninety_nine;
  std::vector<Track> ninety_nine_rows;
  for (int n = 1; n <= 99; ++n) {
    // Each track begins where the one before ends and lasts 4500 / 75 = 60 s. The sum is shown as
    // "99:00": minutes are not carried into hours.
    ninety_nine.push_back(Audio(n, (n - 1) * 4500, 4500));
    ninety_nine_rows.push_back({"Titel " + std::to_string(n), "", "1:00"});
  }
  CdText text;
  // Entry 0 describes the disc, entry n track n, in UTF-8. Track 1 has no performer and takes the
  // disc's "Mozart"; track 2 has no title and becomes "Titel 2".
  text.entries = {{"Zauberfl\xC3\xB6te", "Mozart"}, {"Ouvert\xC3\xBCre", ""}, {"", "Papageno"}};
  struct Case {
    const char* name;
    std::vector<CdTrack> disc;
    CdText text;
    QString typed_titel;  // typed before the disc is read
    std::vector<Track> rows;
    QString titel, herausgeber, gesamtdauer;
  };
  // With one track on the disc, the CD-Text entry for a second one adds no row. On the Enhanced CD
  // the 11400 sectors before the data track do not count as music: track 2 spans 16050 sectors,
  // but 16050 - 11400 = 4650 gives "1:02". The data track itself gets no row.
  const std::vector<Case> cases = {
      {"without CD-Text", {Audio(1, 0, 18375), Audio(2, 18375, 4650)}, {}, "Eigene", {{"Titel 1", "", "4:05"}, {"Titel 2", "", "1:02"}},
       "Eigene", "", "5:07"},
      {"with CD-Text", {Audio(1, 0, 18375), Audio(2, 18375, 4650)}, text, "",
       {{"Ouvert\xFCre", "Mozart", "4:05"}, {"Titel 2", "Papageno", "1:02"}}, QString::fromUtf8("Zauberflöte"), "Mozart", "5:07"},
      {"with CD-Text, title typed", {Audio(1, 0, 18375)}, text, "Eigene", {{"Ouvert\xFCre", "Mozart", "4:05"}},
       "Eigene", "Mozart", "4:05"},
      {"Enhanced CD with a data track",
       {Audio(1, 0, 18375), Audio(2, 18375, 4650 + 11400), {3, 18375 + 4650 + 11400, 30000, false}}, {}, "Eigene",
       {{"Titel 1", "", "4:05"}, {"Titel 2", "", "1:02"}}, "Eigene", "", "5:07"},
      {"99 tracks", ninety_nine, {}, "Eigene", ninety_nine_rows, "Eigene", "", "99:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.cd.disc = c.disc;
    platform.cd.text = c.text;
    Begin("Neueinfgen1");
    form->SetFieldText(CardField::Titel, c.typed_titel);
    ReadCd();
    // The new card's list is empty, so there is nothing to replace and no question may appear.
    EXPECT_TRUE(platform.Questions().empty());
    EXPECT_EQ(Shown(), RowsOf(c.rows));
    EXPECT_EQ(form->FieldText(CardField::Titel), c.titel);
    EXPECT_EQ(form->FieldText(CardField::Herausgeber), c.herausgeber);
    EXPECT_EQ(form->FieldText(CardField::Gesamtdauer), c.gesamtdauer);
    Click("BitBtn1");
    EXPECT_EQ(form->FieldText(CardField::Titel), c.titel);
    // Compares the stored bytes, while the grid check compares decoded text; a wrong conversion on
    // saving would show here.
    EXPECT_EQ(TracksOf(StoredTracks()), c.rows);
    EXPECT_EQ(Shown(), RowsOf(c.rows));
    EXPECT_TRUE(platform.Errors().empty());
    platform.Clear();
  }
}

TEST_F(EntryTracksTest, FieldsTypedBeforeTheDiscIsReadStay) {
  CdText text;
  text.entries = {{"Platte", "Band"}};
  platform.cd.text = text;
  Begin("Editierungsichern1");
  form->SetFieldText(CardField::Gesamtdauer, QStringLiteral("45:00"));
  // The card already has tracks, so reading the disc asks first. The answer must be queued before
  // ReadCd(), because the question comes up inside that call.
  platform.answers.push_back(true);
  ReadCd();
  // This title came from the stored card and was not typed: any text already in a field is kept,
  // and only the empty publisher is filled from the disc.
  EXPECT_EQ(form->FieldText(CardField::Titel), QStringLiteral("Adagio"));
  EXPECT_EQ(form->FieldText(CardField::Herausgeber), QStringLiteral("Band"));
  EXPECT_EQ(form->FieldText(CardField::Gesamtdauer), QStringLiteral("45:00"));
  EXPECT_TRUE(platform.Errors().empty());
}

// An edited card with tracks: Nein keeps its tracks, Ja replaces them, and OK stores what the
// grid shows, in the card's own track list record.
TEST_F(EntryTracksTest, ReplacingTheTracksOfAnEditedCardIsAsked) {
  // What the fixture's own disc gives when a test sets none: three tracks without CD-Text.
  const std::vector<Track> disc_rows = {{"Titel 1", "", "0:00"}, {"Titel 2", "", "0:00"}, {"Titel 3", "", "0:00"}};
  // Nein has to run first. It leaves kTwo stored for the second pass; after a Ja the card would
  // hold the disc's tracks and the expected kTwo would no longer fit.
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    Begin("Editierungsichern1");
    platform.answers.push_back(replace);
    ReadCd();
    EXPECT_EQ(platform.Questions(), std::vector<QString>{QStringLiteral("Vorhandene Titel ersetzen?")});
    const std::vector<Track>& expected = replace ? disc_rows : kTwo;
    EXPECT_EQ(Shown(), RowsOf(expected));
    Click("BitBtn1");
    // Record 0 is named outright instead of going through StoredTracks(), so a list saved to some
    // other record would fail.
    EXPECT_EQ(TracksOf(ReadTrackList(db, 0)), expected);
    EXPECT_EQ(Shown(), RowsOf(expected));
    EXPECT_EQ(form->FieldText(CardField::Titel), QStringLiteral("Adagio"));
    EXPECT_TRUE(platform.Errors().empty());
    platform.Clear();
  }
}

TEST_F(EntryTracksTest, AbortDropsTheTracksReadAndWritesNothing) {
  const std::array<std::string, 4> before = Files();
  for (const char* command : {"Neueinfgen1", "Editierungsichern1"}) {
    SCOPED_TRACE(command);
    Begin(command);
    if (std::string_view(command) == "Editierungsichern1") platform.answers.push_back(true);  // replace
    ReadCd();
    // Three rows show that the disc really was read; without that the abort would have nothing to
    // drop.
    EXPECT_EQ(Shown().size(), 3u);
    Click("BitBtn2");
    // The snapshot is taken once, before the loop. In the second pass this also covers the OK that
    // ended the first: saving the unchanged card leaves all four files byte for byte the same.
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Shown(), RowsOf(kTwo));
    // The next entry starts from the stored card again.
    Begin("Editierungsichern1");
    EXPECT_EQ(Shown(), RowsOf(kTwo));
    Click("BitBtn1");
    EXPECT_EQ(TracksOf(ReadTrackList(db, 0)), kTwo);
    platform.Clear();
  }
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(EntryTracksTest, NoDriveOrNoAudioDiscIsANoticeAndChangesNothing) {
  struct Case {
    const char* name;
    std::string open_error;
    std::vector<CdTrack> disc;
    QString notice;
  };
  // The drive's own error text is passed on as the notice, while an empty disc and one with only a
  // data track share a single text.
  const std::vector<Case> cases = {
      {"no drive", "Kein CD-Laufwerk gefunden.", {}, "Hinweis: Kein CD-Laufwerk gefunden."},
      {"no disc", "", {}, "Hinweis: Keine Audio-CD im Laufwerk."},
      {"data disc", "", {{1, 0, 30000, false}}, "Hinweis: Keine Audio-CD im Laufwerk."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.cd.open_error = c.open_error;
    platform.cd.disc = c.disc;
    Begin("Editierungsichern1");
    ReadCd();
    EXPECT_EQ(platform.shown, std::vector<QString>{c.notice});
    EXPECT_EQ(Shown(), RowsOf(kTwo));
    // The card has no total time stored, so any text here would come from a partly applied read.
    EXPECT_TRUE(form->FieldText(CardField::Gesamtdauer).isEmpty());
    Click("BitBtn2");
    EXPECT_TRUE(platform.Errors().empty());
    platform.Clear();
  }
}

}  // namespace
}  // namespace musik::testing
