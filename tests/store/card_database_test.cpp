/*
 * Tests the way from a database name to a card. One .MUS path yields the names of its companion
 * files; the .TAG file gives the last index, the index entry at a position gives the record
 * number, and that record holds the card. Failures along the way surface as IoError with a numeric
 * code, and the last test ties these codes to errno values and German messages.
 */
#include "store/card_database.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "store/io_error.h"
#include "store/record_file.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::TempDirTest;

TEST(DatabasePathsTest, DerivedNames) {
  struct Case {
    std::string mus, idx, tag, dat;
  };
  // The extension is replaced once, whatever its case, and the new one is upper case, so
  // "jazz.mus.mus" keeps its first ".mus". An empty name has no dot to keep and gives the bare
  // names.
  const Case cases[] = {
      {"/daten/jazz.MUS", "/daten/jazz.IDX", "/daten/jazz.TAG", "/daten/jazz.DAT"},
      {"/daten/jazz.mus", "/daten/jazz.IDX", "/daten/jazz.TAG", "/daten/jazz.DAT"},
      {"/daten/jazz.mus.mus", "/daten/jazz.mus.IDX", "/daten/jazz.mus.TAG", "/daten/jazz.mus.DAT"},
      {"", "IDX", "TAG", "DAT"},
  };
  for (const Case& c : cases) {
    const CardDatabase db = DatabasePathsFor(c.mus);
    EXPECT_EQ(db.mus, c.mus);
    EXPECT_EQ(db.idx, c.idx);
    EXPECT_EQ(db.tag, c.tag);
    EXPECT_EQ(db.dat, c.dat);
  }
}

TEST(DatabasePathsTest, ChosenNames) {
  EXPECT_EQ(NewDatabasePath("/daten/jazz"), "/daten/jazz.MUS");
  EXPECT_EQ(NewDatabasePath("/daten/jazz.txt"), "/daten/jazz.txt.MUS");
  EXPECT_EQ(NewDatabasePath("/daten/jazz.MUS"), "/daten/jazz.MUS");  // an existing database picked
  EXPECT_EQ(OpenDatabasePath("/daten/jazz.MUS"), "/daten/jazz.MUS");
  // The check for ".MUS" is case-sensitive and not bound to the end of the path. So "jazz.mus"
  // gets a second ending, while a folder named "x.MUSik" is enough to leave a path unchanged.
  EXPECT_EQ(OpenDatabasePath("/daten/jazz"), "/daten/jazz.mus");
  EXPECT_EQ(OpenDatabasePath("/daten/jazz.mus"), "/daten/jazz.mus.mus");
  EXPECT_EQ(OpenDatabasePath("/daten/x.MUSik/a"), "/daten/x.MUSik/a");
}

class CardDatabaseTest : public TempDirTest {};

TEST_F(CardDatabaseTest, TagFileHoldsLastIndex) {
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{"A", 0}, {"B", 1}, {"C", 2}});
  // The last index is stored in four bytes, lowest first. It is the number of cards minus one, so
  // 0 means one card and not an empty database.
  EXPECT_EQ(testing::ReadBytes(db.tag), (std::vector<uint8_t>{2, 0, 0, 0}));
  const CardDatabase one = testing::BuildDatabase(Path("b.MUS"), {{"A", 0}});
  EXPECT_EQ(testing::ReadBytes(one.tag), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(ReadLastIndex(db), 2);
}

TEST_F(CardDatabaseTest, ReadCardAtFollowsTheIndexToTheRecord) {
  // Position and record differ on purpose: "Adagio" is first in the index but lies in record 2.
  // Taking the position for the record number would return "Blues".
  const CardDatabase db = testing::BuildDatabase(
      Path("a.MUS"), {{"Adagio", 2, {{"Satz 1", "Orchester", "9:10"}}}, {"Blues", 0}, {"Zugabe", 1}});
  const CardAt at = ReadCardAt(db, 0);
  ASSERT_TRUE(at.exists);
  EXPECT_EQ(at.last_index, 2);
  EXPECT_EQ(at.entry.record_number, 2);
  EXPECT_EQ(at.card[CardField::Titel], "Adagio");
  EXPECT_EQ(at.tracks.row_count, 1);
  EXPECT_EQ(at.tracks.row(1).interpret, "Orchester");
  // A position past the last index is reported through exists, whereas ReadIndexEntry throws code
  // 100 for it.
  EXPECT_FALSE(ReadCardAt(db, 3).exists);
}

TEST_F(CardDatabaseTest, FailuresCarryTheirRunTimeCodes) {
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{"A", 0}, {"B", 1}});
  EXPECT_EQ(testing::IoCodeOf([&] { ReadLastIndex(DatabasePathsFor(Path("fehlt.MUS"))); }), 2);
  EXPECT_EQ(testing::IoCodeOf([&] { ReadIndexEntry(db, 2); }), 100);   // past the end
  EXPECT_EQ(testing::IoCodeOf([&] { ReadIndexEntry(db, -1); }), 100);  // negative position
  EXPECT_EQ(testing::IoCodeOf([&] { ReadCard(db, 7); }), 100);
  // Two of four bytes must raise an error and not pass as the value 1. This damages the .TAG file,
  // so checks that need it intact belong above.
  testing::WriteBytes(db.tag, {1, 0});                       // a short .TAG
  EXPECT_EQ(testing::IoCodeOf([&] { ReadLastIndex(db); }), 100);
  EXPECT_EQ(testing::IoCodeOf([&] { ReadCard(DatabasePathsFor(Path("")), 0); }), 5);  // the folder itself
}

TEST_F(CardDatabaseTest, InjectedWriteFaultReportsItsCode) {
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{"A", 0}});
  InjectWriteFault(1, 101);
  EXPECT_EQ(testing::IoCodeOf([&] { WriteLastIndex(db, 5, false); }), 101);
  InjectWriteFault(0, 0);
  // The last index is still 0 and not 5, so the failed write left the old value in place.
  EXPECT_EQ(ReadLastIndex(db), 0);
}

TEST(IoErrorTest, MessagesAndErrnoMapping) {
  struct Case {
    int err;
    int code;
    const char* message;
  };
  // Unmapped errors become 1000 plus errno, which keeps them apart from the run-time codes: on
  // Linux EIO is 5 and gives 1005, while code 5 means access denied.
  const Case cases[] = {
      {ENOENT, 2, "Datei nicht gefunden"},
      {ENAMETOOLONG, 3, "Ungültiger Dateiname"},
      {EINVAL, 3, "Ungültiger Dateiname"},
      {EMFILE, 4, "Zu viele Dateien geöffnet"},
      {ENFILE, 4, "Zu viele Dateien geöffnet"},
      {EACCES, 5, "Dateizugriff verweigert"},
      {EPERM, 5, "Dateizugriff verweigert"},
      {EROFS, 5, "Dateizugriff verweigert"},
      {EISDIR, 5, "Dateizugriff verweigert"},
      {ENOSPC, 101, "Kapazität des Datenträgers erschöpft"},
      {EDQUOT, 101, "Kapazität des Datenträgers erschöpft"},
      // Errors outside the map keep their own number and the system's German description.
      {EIO, 1005, "I/O-Fehler 1005: Eingabe-/Ausgabefehler"},
      {EINTR, 1004, "I/O-Fehler 1004: Unterbrechung w\u00e4hrend des Betriebssystemaufrufs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IoCodeFromErrno(c.err), c.code) << c.err;
    EXPECT_EQ(IoErrorMessage(c.code), c.message) << c.err;
  }
  EXPECT_EQ(IoErrorMessage(15), "Ungültiges Laufwerk");
  EXPECT_EQ(IoErrorMessage(100), "Lesen nach Dateiende (EOF)");
  EXPECT_EQ(IoErrorMessage(106), "Ungültige numerische Eingabe");
  // A code without a text of its own falls back to its bare number.
  EXPECT_EQ(IoErrorMessage(123), "I/O-Fehler 123");
  EXPECT_STREQ(IoError(2).what(), "Datei nicht gefunden");
}

}  // namespace
}  // namespace musik
