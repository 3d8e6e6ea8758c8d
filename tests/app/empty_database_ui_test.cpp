// A database without a card: the commands that work on the current card are off until a card
// is shown again; the others work and say what they find.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "lists/list_dialog_ui.h"
#include "search/search_dialogs_ui.h"
#include "store/card_database.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

// The commands that need a current card (the searches, lists, marking commands and printouts
// among them), and those that need only an open database.
const char* const kCardCommands[] = {
    "Editierungsichern1", "Lschen2", "MarkiereKarte1", "Kartenichtmarkieren1", "Duplizieren1", "Exportieren2",
    "Karteikarte1", "Cassetteneinlage1", "Nchstemarkierte1", "Vorherigemarkierte1", "nachTitelsuchen1",
    "nachAutorsuchen1", "nachSachgebiet1", "nachBandsuchen1", "nachVerlagsuchen1", "nachKlassifizierungsuchen1",
    "nachBewertungsuchen1", "nachBemerkungsuchen1", "ingesamterKartesuchen1", "imTitelverzeichnissuchen1",
    "ListeallerKarten1", "ListeeinesHerausgebers1", "ListeeinerKlassifizierung1", "ListeeinerBewertung1",
    "ListeeinerArt1", "nach1", "nachAutormarkieren1", "nachJahrmarkieren1", "nachArtmarkieren1",
    "nachSachgebietmarkieren1", "nachBemerkungmarkieren1", "nachTitelverzeichnismarkieren1", "Alle1",
    "AlleKarten1", "Markierungeninvertieren1", "Lsche1", "MarkierteKarteninDatei1", "AlleKartendrucken1",
    "alleMarkiertendrucken1", "ListeallerKarten2", "Listedermarkierten1", "Alleeines1", "CDEinleger1",
    "CDEinlegerdermarkiertenKarten1"};
const char* const kDatabaseCommands[] = {"Exportieren1", "Info1", "Neueinfgen1", "Wiederherstellen1",
                                         "Auswhlen1", "NeueDateianlegen1"};

// Starts the tests from a database that became empty while it was open, so the form itself has to
// go from showing a card to showing none.
class EmptyDatabaseTest : public FormTest {
 protected:
  // Two marked cards, all deleted with "Lö&sche markierte Karten...".
  CardDatabase OpenEmptied() {
    const CardDatabase db = BuildDatabase(Path("a.MUS"), {{"Adagio", 0, {}, 1}, {"Blues", 1, {}, 1}});
    Open(db.mus);
    // The answer is queued before the command runs, because the command asks its question while it
    // is being triggered.
    platform.answers = {true};
    Trigger("Lsche1");
    EXPECT_EQ(platform.Notices(), (std::vector<QString>{QStringLiteral("Markierte Karten wurden gelöscht!")}));
    EXPECT_EQ(Counter(), QStringLiteral("0/0"));
    // Drops the notice of the deletion, so that a test sees only the messages of its own steps.
    platform.Clear();
    return db;
  }

  // `enabled` applies to the card commands and BitBtn10 alone; the database commands and BitBtn9
  // must be on in either case.
  void ExpectCardCommandsEnabled(bool enabled) {
    for (const char* name : kCardCommands) EXPECT_EQ(ActionEnabled(name), enabled) << name;
    EXPECT_EQ(ButtonEnabled("BitBtn10"), enabled);
    for (const char* name : kDatabaseCommands) EXPECT_TRUE(ActionEnabled(name)) << name;
    EXPECT_TRUE(ButtonEnabled("BitBtn9"));
  }
};

// The empty state is reached in two ways, by deleting the last cards and by opening files that
// hold none, and both must give the same commands.
TEST_F(EmptyDatabaseTest, OffersOnlyTheCommandsThatNeedNoCard) {
  const CardDatabase db = OpenEmptied();
  ExpectCardCommandsEnabled(false);
  // Opened again it is the same.
  Open(db.mus);
  EXPECT_EQ(Counter(), QStringLiteral("0/0"));
  ExpectCardCommandsEnabled(false);
  EXPECT_TRUE(platform.Errors().empty());
}

TEST_F(EmptyDatabaseTest, ASavedNewCardTurnsTheCardCommandsOnAgain) {
  const CardDatabase db = OpenEmptied();
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Neu"));
  Click("BitBtn1");
  EXPECT_EQ(Counter(), QStringLiteral("1/1"));
  ExpectCardCommandsEnabled(true);
  // Editing it now works.
  Trigger("Editierungsichern1");
  form->Edit2->setText(QStringLiteral("Tonhaus"));
  Click("BitBtn1");
  // Read from the files and not from the form, which proves that the edit was stored. Going
  // through index entry 0 keeps the test independent of the record number the new card was given.
  EXPECT_EQ(ReadCard(db, ReadIndexEntry(db, 0).record_number)[CardField::Herausgeber], "Tonhaus");
  EXPECT_TRUE(platform.Errors().empty());
}

// Beginning a new card and leaving it again must not count as having a current card.
TEST_F(EmptyDatabaseTest, AnAbortedNewCardLeavesTheCardCommandsOff) {
  OpenEmptied();
  Click("BitBtn9");
  Click("BitBtn2");
  EXPECT_EQ(Counter(), QStringLiteral("0/0"));
  ExpectCardCommandsEnabled(false);
  EXPECT_TRUE(platform.Errors().empty());
}

// On the page "Titelverz." new adds a track to the current card: without a card it is off, and
// on again with the page "Stammdaten", where it begins a new card.
TEST_F(EmptyDatabaseTest, NoTrackCanBeAddedWithoutACard) {
  OpenEmptied();
  form->ShowTrackListPage();
  EXPECT_FALSE(ActionEnabled("Neueinfgen1"));
  EXPECT_FALSE(ButtonEnabled("BitBtn9"));
  EXPECT_TRUE(ActionEnabled("Auswhlen1"));
  form->ShowCardPage();
  ExpectCardCommandsEnabled(false);
  // With a card, the track page offers new again.
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Neu"));
  Click("BitBtn1");
  form->ShowTrackListPage();
  EXPECT_TRUE(ActionEnabled("Neueinfgen1"));
  EXPECT_TRUE(ButtonEnabled("BitBtn9"));
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(EmptyDatabaseTest, ANewlyNamedDatabaseOffersNoCardCommands) {
  BuildDatabase(Path("a.MUS"), {{"Adagio", 0}});
  Open(Path("a.MUS"));
  ExpectCardCommandsEnabled(true);
  platform.file_names.push_back(QString::fromStdString(Path("neu")));
  Trigger("NeueDateianlegen1");
  ExpectCardCommandsEnabled(false);
  form->ShowTrackListPage();
  EXPECT_FALSE(ActionEnabled("Neueinfgen1"));
  form->ShowCardPage();
  Click("BitBtn9");
  form->Edit1->setText(QStringLiteral("Erste"));
  Click("BitBtn1");
  EXPECT_EQ(Counter(), QStringLiteral("1/1"));
  ExpectCardCommandsEnabled(true);
  EXPECT_TRUE(platform.Errors().empty());
}

}  // namespace
}  // namespace musik::testing
