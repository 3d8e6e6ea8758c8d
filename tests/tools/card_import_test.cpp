#include "tools/card_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_writer.h"
#include "scan/scan.h"
#include "store/index.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"
#include "tools/utf8_export.h"

namespace musik {
namespace {

using testing::ReadBytes;

class CardImportTest : public testing::TempDirTest {};

// A collection of `count` cards in title order with every exported field filled, umlauts,
// commas and semicolons in the texts, some at full capacity.
CardDatabase WriteCollection(const std::string& mus, int count) {
  const CardDatabase db = DatabasePathsFor(mus);
  RecordFile cards(db.mus, CardRecord::kSize, RecordFile::Mode::Create);
  RecordFile index(db.idx, IndexEntry::kSize, RecordFile::Mode::Create);
  RecordFile tracks(db.dat, TrackListRecord::kSize, RecordFile::Mode::Create);
  std::array<uint8_t, CardRecord::kSize> c{};
  std::array<uint8_t, IndexEntry::kSize> e{};
  std::array<uint8_t, TrackListRecord::kSize> t{};
  for (int i = 0; i < count; ++i) {
    // Record numbers run backwards, so that title order is not record order.
    const int32_t n = count - 1 - i;
    // Padded with zeros so that text order equals number order: 000002 sorts before 000010. The
    // buffer holds the six digits and the terminating null.
    char number[8];
    std::snprintf(number, sizeof number, "%06d", i);
    CardRecord card;
    // Both middle parts have 14 characters, so every fifth title comes to 6 + 14 + 40 = 60, beyond
    // the 50 that a title can hold.
    card[CardField::Titel] = number + std::string(i % 7 == 0 ? " \xC4rger, Lieder" : " Sommer; Nacht") +
                             (i % 5 == 0 ? std::string(40, 'x') : "");
    card[CardField::Herausgeber] = "Tonhaus " + std::to_string(i % 13) + (i % 3 == 0 ? " \xDF\xFC" : "");
    card[CardField::Klassifizierung] = i % 2 ? "Jazz" : "";
    // Runs from no star at all to 25 stars.
    card[CardField::Bewertung] = std::string(static_cast<std::size_t>(i % 26), '*');
    card[CardField::Jahr] = std::to_string(1950 + i % 70);
    card[CardField::Art] = i % 4 ? "CD" : "LP, MC";
    card[CardField::Preis] = "19,90";
    card[CardField::Gesamtdauer] = "45:00";
    // Filled although the export leaves it out; the comparison covers the eight exported fields
    // only.
    card[CardField::Bemerkung] = "nicht exportiert";
    EncodeCard(card, c);
    cards.Write(n, c);
    // The index is written at position i but points to record n: with 20,000 cards, position 0
    // leads to record 19999 and position 19999 to record 0. The key is cut to 50 characters, as
    // the index entry takes the title from the uncut card.
    EncodeIndexEntry({CutText(card[CardField::Titel], 50), n}, e);
    index.Write(i, e);
    tracks.Write(n, t);
  }
  cards.Close();
  index.Close();
  tracks.Close();
  // The last index is a position counted from 0, so it is one less than the number of cards.
  WriteLastIndex(db, count - 1, true);
  return db;
}

// The bytes of an export in one variant.
std::vector<uint8_t> Exported(const CardDatabase& db, const ExportFormat& format, bool utf8, const std::string& out) {
  if (utf8) {
    ExportDatabaseAsUtf8(db, out, format);
  } else {
    ExportDatabase(db, out, format);
  }
  return ReadBytes(out);
}

// Export of 20,000 cards and awkward ones (titles that begin, end or consist of a quote,
// blanks at the ends, a price with a comma) and import into a new database: the export of
// the copy has the same bytes, in every variant that can be read back (an unquoted comma or
// semicolon export of texts that hold commas and semicolons cannot).
TEST_F(CardImportTest, AnExportImportsBackIntoTheSameBytes) {
  const CardDatabase db = WriteCollection(Path("gross.MUS"), 20000);
  const std::pair<std::string, std::string> awkward[] = {
      {"\"Live\" in Berlin", "Tonhaus"}, {"\"Heroes\"", "Bowie"}, {"\"", "\""},
      {"a\"", "\"b"},                   {" Blanks ", "  zwei  "},   {"x\"y", "z\""}};
  std::vector<ImportedCard> extra;
  for (const auto& [titel, herausgeber] : awkward) {
    ImportedCard c;
    c.card[CardField::Titel] = titel;
    c.card[CardField::Herausgeber] = herausgeber;
    c.card[CardField::Preis] = "12,99";
    extra.push_back(c);
  }
  ImportCards(db, extra);
  struct Variant {
    ExportFormat format;
    bool utf8;
  };
  const Variant variants[] = {{{'\t', false}, false}, {{'\t', true}, false}, {{',', true}, false},
                              {{';', true}, false},    {{'\t', true}, true},  {{',', true}, true}};
  int k = 0;
  for (const Variant& v : variants) {
    const std::vector<uint8_t> expected = Exported(db, v.format, v.utf8, Path("export.asc"));
    const ImportReading reading = ReadImportFile(Path("export.asc"));
    EXPECT_EQ(reading.format, ImportFormat::kOwnExport);
    EXPECT_TRUE(reading.warnings.empty()) << reading.warnings.front();
    const CardDatabase copy = DatabasePathsFor(Path("kopie" + std::to_string(k++) + ".MUS"));
    ImportCards(copy, reading.cards);
    EXPECT_TRUE(Exported(copy, v.format, v.utf8, Path("wieder.asc")) == expected)
        << "Trenner " << v.format.separator << (v.format.quoted ? " mit" : " ohne") << " Anf\u00fchrungszeichen"
        << (v.utf8 ? ", UTF-8" : "");
  }
}

// The export dialog never doubles a quote: in its quoted variant two quotes are two, while a
// file for other programs (LF alone) doubles them.
TEST_F(CardImportTest, QuotesAreReadAsTheirWriterPutThem) {
  const std::string header = "\"Titel\";\"Herausgeber\";\"Klassifizierung\";\"Bew\";\"Jahr\";\"Art\";\"Preis\";\"Dauer\"";
  const std::string row = "\"\"\"\";\"x\"\"y\";\"\";\"\";\"\";\"\";\"\";\"\"";
  const ImportReading dialog = ParseImport(header + "\r\n" + row + "\r\n");
  const ImportReading csv = ParseImport(header + "\n" + row + "\n");
  ASSERT_EQ(dialog.cards.size(), 1u);
  ASSERT_EQ(csv.cards.size(), 1u);
  EXPECT_EQ(dialog.cards[0].card[CardField::Titel], "\"\"");
  EXPECT_EQ(dialog.cards[0].card[CardField::Herausgeber], "x\"\"y");
  EXPECT_EQ(csv.cards[0].card[CardField::Titel], "\"");
  EXPECT_EQ(csv.cards[0].card[CardField::Herausgeber], "x\"y");
}

// Without quotes a comma in a field is a separator: the row is warned once and keeps all
// its fields in their order, the price joined again.
TEST_F(CardImportTest, AnUnquotedCommaExportWarnsAndDropsNothing) {
  const ImportReading reading = ParseImport(
      "Titel,Herausgeber,Klassifizierung,Bew,Jahr,Art,Preis,Dauer\r\n"
      "Blues,Tonhaus,Jazz,gut,1990,CD,12,99,45:00\r\n"
      "Planet Punk, Live,Die \xC4rzte,,,,,,\r\n");
  ASSERT_EQ(reading.cards.size(), 2u);
  EXPECT_EQ(reading.warnings, (std::vector<std::string>{"Zeile 2: 9 statt 8 Felder; Komma im Feld?",
                                                        "Zeile 3: 9 statt 8 Felder; Komma im Feld?"}));
  EXPECT_EQ(reading.cards[0].card[CardField::Preis], "12,99");
  EXPECT_EQ(reading.cards[0].card[CardField::Gesamtdauer], "45:00");
  EXPECT_EQ(reading.cards[1].card[CardField::Titel], "Planet Punk, Live");
  EXPECT_EQ(reading.cards[1].card[CardField::Herausgeber], "Die \xC4rzte");
}

TEST_F(CardImportTest, TheRecordDatabaseExportMapsToTheCardFields) {
  const std::string text =
      "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date Added,"
      "Collection Media Condition,Collection Sleeve Condition,Collection Notes\n"
      "7243 8 55,Die \xC3\x84rzte (2),\"Planet Punk, Live\",Metronome,\"2xCD, Album\",4,1995-09-25,123,Uncategorized,"
      "2020-01-02 10:00:00,Mint (M),Near Mint (NM or M-),\"Mit \"\"Poster\"\"\"\n"
      "SL-1,Tonhaus*,Sommerlieder,Tonhaus,\"Vinyl, LP, Album\",,0,456,Uncategorized,2020-01-03 11:00:00,,,\n"
      "K-9,Band,Kassette,Label,\"Cassette, Album\",3,1988,789,Uncategorized,2020-01-04 12:00:00,,,\n"
      "B-1,Band,Kiste,Label,Box Set,,1977-00-00,790,Uncategorized,2020-01-05 12:00:00,,,\n";
  const ImportReading reading = ParseImport(text);
  ASSERT_EQ(reading.format, ImportFormat::kRecordDatabase);
  ASSERT_EQ(reading.cards.size(), 4u);
  const ImportedFields punk = reading.cards[0].card;
  EXPECT_EQ(punk[CardField::Titel], "Planet Punk, Live");
  EXPECT_EQ(punk[CardField::Herausgeber], "Die \xC4rzte");
  EXPECT_EQ(punk[CardField::Bewertung], "sehr gut");
  EXPECT_EQ(punk[CardField::Jahr], "1995");
  EXPECT_EQ(punk[CardField::Art], "CD");
  EXPECT_EQ(punk[CardField::Bemerkung],
            "Mit \"Poster\"; 2xCD, Album; Label: Metronome; Kat.-Nr. 7243 8 55; Medium: Mint (M); "
            "H\xFClle: Near Mint (NM or M-); Erfasst: 2020-01-02 10:00:00; release_id 123");
  EXPECT_EQ(reading.cards[0].release_id, "123");
  EXPECT_EQ(reading.unused_columns, (std::vector<std::string>{"CollectionFolder"}));
  const ImportedFields sommer = reading.cards[1].card;
  EXPECT_EQ(sommer[CardField::Herausgeber], "Tonhaus");
  EXPECT_EQ(sommer[CardField::Jahr], "");
  EXPECT_EQ(sommer[CardField::Art], "LP");
  EXPECT_EQ(sommer[CardField::Bemerkung],
            "Vinyl, LP, Album; Label: Tonhaus; Kat.-Nr. SL-1; Erfasst: 2020-01-03 11:00:00; release_id 456");
  EXPECT_EQ(reading.cards[2].card[CardField::Art], "MC");
  EXPECT_EQ(reading.cards[3].card[CardField::Art], "");
  EXPECT_EQ(reading.cards[3].card[CardField::Jahr], "1977");
  EXPECT_EQ(reading.cards[3].line, 5);
}

// The collection manager's export with its English and its German header: there
// "Herausgeber" is the label and "Titel" the track table.
TEST_F(CardImportTest, TheCollectionManagerExportMapsTitleArtistGenreAndTracks) {
  const std::string english =
      "Album,Artist,Label,Year,Genre,Tracks,Rating,Purchase Price,Comments\n"
      "Abbey Road,The Beatles,Apple,1969,Rock,\"Come Together:4:20|Something:George Harrison:3:03|Her Majesty\",5,"
      "\"12,99\",remastered\n";
  const std::string german =
      "Album;K\xFCnstler;Herausgeber;Jahr;Gattung;Titel;Bewertung;Kaufpreis;Kommentare\n"
      "Abbey Road;The Beatles;Apple;1969;Rock;Come Together:4:20|Something:George Harrison:3:03|Her Majesty;5;"
      "12,99;remastered\n";
  for (const std::string& text : {english, german}) {
    const ImportReading reading = ParseImport(text);
    ASSERT_EQ(reading.format, ImportFormat::kCollectionManager);
    ASSERT_EQ(reading.cards.size(), 1u);
    const ImportedCardView c = reading.cards[0];
    EXPECT_EQ(c.card[CardField::Titel], "Abbey Road");
    EXPECT_EQ(c.card[CardField::Herausgeber], "The Beatles");
    EXPECT_EQ(c.card[CardField::Klassifizierung], "Rock");
    EXPECT_EQ(c.card[CardField::Jahr], "1969");
    EXPECT_EQ(c.card[CardField::Bewertung], "hervorragend");
    EXPECT_EQ(c.card[CardField::Gesamtdauer], "7:23");
    EXPECT_EQ(c.card[CardField::Preis], "12,99");
    EXPECT_EQ(c.card[CardField::Bemerkung], "remastered; Label: Apple");
    EXPECT_EQ(c.tracks, (std::vector<Track>{{"Come Together", "", "4:20"},
                                            {"Something", "George Harrison", "3:03"},
                                            {"Her Majesty", "", ""}}));
  }
}

TEST_F(CardImportTest, FieldsAreCutToTheirCapacitiesWithOneWarningEach) {
  const ImportReading reading = ParseImport("Titel;Herausgeber;Klassifizierung;Bew;Jahr;Art;Preis;Dauer\r\n" +
                                            std::string(60, 'T') + ";Tonhaus;Jazz;gut;19900;CD;9,90;45:00\r\n");
  ASSERT_EQ(reading.cards.size(), 1u);
  // Of 60 letters the first 50 remain, and 19900 becomes 1990. Each cut gives its own warning, in
  // column order; the rating "gut" fits and gives none.
  EXPECT_EQ(reading.cards[0].card[CardField::Titel], std::string(50, 'T'));
  EXPECT_EQ(reading.cards[0].card[CardField::Jahr], "1990");
  EXPECT_EQ(reading.warnings,
            (std::vector<std::string>{"Zeile 2: Titel auf 50 Zeichen gekürzt", "Zeile 2: Jahr auf 4 Zeichen gekürzt"}));
}

TEST_F(CardImportTest, AnUnknownHeaderIsRefused) {
  EXPECT_THROW(ParseImport("Name,Telefon\nOtto,123\n"), ImportError);
}

// New cards go after the equal keys already there, with record numbers from the next free one
// on; the rows whose Titel and Herausgeber stand in the database are the duplicates.
TEST_F(CardImportTest, NewCardsAreMergedIntoTitleOrder) {
  const CardDatabase db = testing::BuildDatabase(
      Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0, .herausgeber = "Tonhaus"},
                         {.titel = "Blues", .record_number = 3, .herausgeber = "Tonhaus"}});
  const ImportReading reading = ParseImport(
      "Titel\tHerausgeber\tKlassifizierung\tBew\tJahr\tArt\tPreis\tDauer\n"
      "Blues\tTonhaus\t\t\t\t\t\t\nAria\tKlangwerk\t\t\t\t\t\t\nBlues\tKlangwerk\t\t\t\t\t\t\n");
  // The third row shares only its title with a stored card, so it is no duplicate.
  EXPECT_EQ(FindDuplicates(db, reading.cards), (std::vector<bool>{true, false, false}));
  // The duplicate row is passed in as well and becomes a card: finding duplicates and leaving them
  // out are separate steps.
  ImportCards(db, reading.cards);
  ASSERT_EQ(ReadLastIndex(db), 4);
  // The highest record number in use is 3, so the rows get 4, 5 and 6 in file order, and the
  // unused numbers 1 and 2 stay free. The index sorts by title, which puts Aria with record 5
  // before the three Blues cards.
  const std::vector<IndexEntry> expected = {
      {"Adagio", 0}, {"Aria", 5}, {"Blues", 3}, {"Blues", 4}, {"Blues", 6}};
  for (int32_t p = 0; p <= 4; ++p) EXPECT_EQ(ReadIndexEntry(db, p), expected[static_cast<std::size_t>(p)]);
  EXPECT_EQ(ReadCard(db, 6)[CardField::Herausgeber], "Klangwerk");
  // A card imported without tracks still gets a track list that can be read, with no rows.
  EXPECT_EQ(ReadTrackList(db, 6).row_count, 0);
}

// An import too large to be held in memory writes the .MUS and .DAT anew beside the old ones:
// the old records stay as they were, every new track list reads back, and the file ends after
// the last record.
TEST_F(CardImportTest, ALargeImportKeepsTheOldRecordsAndItsTrackLists) {
  const std::vector<Track> old_tracks = {{"Eins", "Band", "3:00"}};
  const CardDatabase db = testing::BuildDatabase(
      Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0, .tracks = old_tracks},
                         {.titel = "Blues", .record_number = 1, .tracks = old_tracks}});
  const std::vector<uint8_t> old_dat = ReadBytes(db.dat);
  std::string text = "Album,Artist,Tracks\n";
  constexpr int kRows = 3001;
  // Only even rows have a track, so filled and empty lists alternate and a list written to the
  // wrong record shows up.
  for (int i = 0; i < kRows; ++i) text += "Karte " + std::to_string(i) + ",Band," + (i % 2 ? "" : "Lied:2:15") + "\n";
  ImportCards(db, ParseImport(text).cards);

  const std::vector<uint8_t> dat = ReadBytes(db.dat);
  // Two old records and 3001 new ones make exactly 3003, with nothing after them.
  ASSERT_EQ(dat.size(), (2u + kRows) * TrackListRecord::kSize);
  EXPECT_TRUE(std::equal(old_dat.begin(), old_dat.end(), dat.begin()));
  for (int i = 0; i < kRows; ++i) {
    // Record numbers follow the rows of the file and not the titles, so row i is record 2 + i even
    // though "Karte 10" sorts before "Karte 2".
    const TrackListRecord list = ReadTrackList(db, 2 + i);
    ASSERT_EQ(list.row_count, i % 2 ? 0 : 1) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(list.row(1), (Track{"Lied", "", "2:15"}));
    }
  }
  EXPECT_EQ(ReadCard(db, 2 + kRows - 1)[CardField::Titel], "Karte 3000");
  // Here the last record number and the last index position are both 3002, since the records have
  // no gaps.
  EXPECT_EQ(ReadLastIndex(db), 2 + kRows - 1);
}

TEST_F(CardImportTest, ImportIsRefusedWhileAnotherCopyHoldsTheDatabase) {
  const CardDatabase db = testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0}});
  const ImportReading reading = ParseImport("Titel,Herausgeber,Klassifizierung,Bew,Jahr,Art,Preis,Dauer\nAria,,,,,,,\n");
  // Held by this same process until the test ends, so the test relies on a second lock being
  // refused within one process too.
  DatabaseLock other(db);
  EXPECT_THROW(ImportCards(db, reading.cards), DatabaseBusy);
  // Still position 0, so the refused import added no index entry.
  EXPECT_EQ(ReadLastIndex(db), 0);
}

}  // namespace
}  // namespace musik
