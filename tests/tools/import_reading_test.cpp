// Reading import files: the values in the card's own form, the encodings and line ends, the
// rows that are not cards, and the real collection manager's export.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/cp1252.h"
#include "support/temp_dir.h"
#include "tools/card_import.h"
#include "tools/import_formats.h"

namespace musik {
namespace {

// Eight columns, so the rows written under this heading carry seven semicolons even when their
// last fields are empty. The fourth column, "Bew", is the one read back as CardField::Bewertung.
const std::string kOwnHeader = "Titel;Herausgeber;Klassifizierung;Bew;Jahr;Art;Preis;Dauer";
const std::string kRecordHeader =
    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date Added,"
    "Collection Media Condition,Collection Sleeve Condition,Collection Notes";

// Built from __FILE__, so the "data" directory has to stay beside this source, and the source tree
// has to be reachable when the tests run.
std::string FixturePath(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

TEST(ImportValuesTest, TheCarrierOfAFormatOrMediumIsTheArt) {
  // The carrier is found wherever it stands: behind a count ("2xCD"), after other words ("Box Set,
  // Comp + 4xCD") or inside a longer one ("SACD"). A size in inches alone means "LP". A format
  // without one of the three carriers gives an empty Art, not a guess.
  const std::pair<const char*, const char*> formats[] = {
      {"CD, Comp", "CD"},         {"2xCD, Comp", "CD"},       {"7\", Single, Pap", "LP"},
      {"12\"", "LP"},             {"LP, Album, RE, 180", "LP"}, {"Cass, Album", "MC"},
      {"Box Set, Comp + 4xCD", "CD"}, {"File, FLAC, Album", ""},  {"DVD", ""},
      {"CDr", "CD"},              {"SACD, Album", "CD"},      {"HDCD", "CD"},
      {"Vinyl, LP", "LP"},        {"10\", EP", "LP"},          {"Flexi-disc", "LP"}};
  for (const auto& [format, art] : formats) EXPECT_EQ(ArtOfFormat(format), art) << format;
  const std::pair<const char*, const char*> media[] = {{"Compact Disc", "CD"}, {"Cassette", "MC"}, {"Kassette", "MC"},
                                                       {"Vinyl", "LP"},        {"Schallplatte", "LP"}, {"DVD", ""},
                                                       {"Blu-ray", ""}};
  for (const auto& [medium, art] : media) EXPECT_EQ(ArtOfMedium(medium), art) << medium;
}

TEST(ImportValuesTest, RatingsYearsAndDurationsTakeTheCardsForm) {
  // "0" and the empty text both mean unrated and leave the field empty.
  const std::pair<const char*, const char*> ratings[] = {{"5", "hervorragend"}, {"4", "sehr gut"}, {"3", "gut"},
                                                         {"2", "mittelm\xE4\xDFig"}, {"1", "schwach"}, {"0", ""},
                                                         {"", ""}};
  for (const auto& [rating, word] : ratings) EXPECT_EQ(RatingWord(rating), word) << rating;
  // The four-digit year may stand first or last, and a month and day of zero do not spoil it. A
  // lone "0" is no year and gives an empty text.
  const std::pair<const char*, const char*> years[] = {{"2015-07-24", "2015"}, {"24.07.2015", "2015"}, {"1989", "1989"},
                                                       {"0", ""},              {"", ""},                {"1977-00-00", "1977"}};
  for (const auto& [date, year] : years) EXPECT_EQ(YearOf(date), year) << date;
  EXPECT_EQ(DurationText(59), "0:59");
  EXPECT_EQ(DurationText(3599), "59:59");
  // 3662 seconds are 1 hour, 1 minute and 2 seconds. Minutes get a leading zero once hours stand
  // before them, while below an hour they do not, as in "0:59".
  EXPECT_EQ(DurationText(3600 + 62), "1:01:02");
}

// A track row's time comes from its end, the performer is the last field before it and the
// title everything before that; long titles are cut with one warning for the card.
TEST(ImportReadingTest, TrackTitlesMayHoldColons) {
  // "|" parts the tracks and ":" the fields of one track. The four cover a colon within the title,
  // a missing time, a title alone, and a time with hours.
  std::string tracks = "Time: The Conqueror:Jethro Tull:10:05|Ohne Zeit:Band|Nur ein Titel|Lang:A:1:02:03";
  // Each of these titles has 33 characters, 32 and the digit, so three tracks go over the limit of
  // 25 while the four before them stay whole.
  for (int i = 0; i < 3; ++i) tracks += "|Ein Titel, der viel zu lang ist " + std::to_string(i) + ":B:1:00";
  const ImportReading reading = ParseImport("Album,Artist,Tracks\nX,Y,\"" + tracks + "\"\n");
  ASSERT_EQ(reading.cards.size(), 1u);
  const ImportedCardView c = reading.cards[0];
  ASSERT_EQ(c.tracks.size(), 7u);
  EXPECT_EQ(c.tracks[0], (Track{"Time: The Conqueror", "Jethro Tull", "10:05"}));
  EXPECT_EQ(c.tracks[1], (Track{"Ohne Zeit", "Band", ""}));
  EXPECT_EQ(c.tracks[2], (Track{"Nur ein Titel", "", ""}));
  // A track's time has no hours: 1:02:03 becomes 60 + 2 = 62 minutes and 3 seconds.
  EXPECT_EQ(c.tracks[3], (Track{"Lang", "A", "62:03"}));
  EXPECT_EQ(c.tracks[4].titel, "Ein Titel, der viel zu la");
  // The sum of the track times: 10:05 + 62:03 + 3 x 1:00 = 75:08, written with hours as 1:15:08.
  // The two tracks without a time add nothing.
  EXPECT_EQ(c.card[CardField::Gesamtdauer], "1:15:08");
  EXPECT_EQ(reading.warnings, (std::vector<std::string>{"Zeile 2: 3 Titel im Titelverzeichnis auf 25 Zeichen gek\u00fcrzt"}));
}

// The Bemerkung takes the row's notes, the format, label, catalogue number, conditions, date
// and key in that order; what does not fit is named once.
TEST(ImportReadingTest, WhatDoesNotFitTheBemerkungIsNamed) {
  // Long enough to use up most of the 200 characters, so that the limit falls in the middle of the
  // list of additions.
  const std::string notes(150, 'n');
  const ImportReading reading = ParseImport(kRecordHeader + "\nK-1,A,T,Label,\"CD, Album\",5,2015-07-24,42,Uncategorized,"
                                                            "2020-01-02 10:00:00,Mint (M),,\"" +
                                            notes + "\"\n");
  ASSERT_EQ(reading.cards.size(), 1u);
  const std::string note(reading.cards[0].card[CardField::Bemerkung]);
  EXPECT_EQ(note.size(), 200u);
  // 150 for the notes, then "; " with the format (11), the label (14) and the catalogue number
  // (14), and a last "; " make 191. The 9 characters left hold just the start of the next
  // addition, the media condition.
  EXPECT_EQ(note.substr(0, 191), notes + "; CD, Album; Label: Label; Kat.-Nr. K-1; ");
  // The columns are named by their headings in the order of the Bemerkung, not of the file. The
  // media condition is listed because it was cut, the date and the key because they were left out.
  // The empty sleeve condition lost nothing and is not named.
  EXPECT_EQ(reading.warnings,
            (std::vector<std::string>{"Zeile 2: Bemerkung auf 200 Zeichen gek\u00fcrzt, nicht (ganz) \u00fcbernommen: "
                                      "Collection Media Condition, Date Added, release_id"}));
}

// Encodings and line ends: the same card from every form of the same text.
TEST(ImportReadingTest, EncodingsAndLineEndsGiveTheSameCard) {
  const std::u16string text16 = u"Titel;Herausgeber;Klassifizierung;Bew;Jahr;Art;Preis;Dauer\r\n\u00c4rger;S\u00fc\u00df;;;;;;\r\n";
  // The byte order marks: FF FE announces the low byte first, FE FF the high byte first. The loop
  // below writes each unit in both orders to match.
  std::string le = "\xFF\xFE";
  std::string be = "\xFE\xFF";
  for (char16_t c : text16) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8);
    be += static_cast<char>(c & 0xFF);
  }
  // In code page 1252 each umlaut is a single byte. 0xC4 would open a two-byte sequence in UTF-8,
  // but "r" cannot continue it, so this row is not valid UTF-8. That has to decide even when a
  // UTF-8 mark stands in front, as in "Marke vor 1252".
  const std::string row = "\xC4rger;S\xFC\xDF;;;;;;";
  const std::pair<std::string, std::string> inputs[] = {
      {"UTF-16 LE", le},
      {"UTF-16 BE", be},
      {"Code page 1252", kOwnHeader + "\r\n" + row + "\r\n"},
      {"Marke vor 1252", "\xEF\xBB\xBF" + kOwnHeader + "\r\n" + row + "\r\n"},
      {"UTF-8", kOwnHeader + "\n\xC3\x84rger;S\xC3\xBC\xC3\x9F;;;;;;\n"},
      {"nur CR", kOwnHeader + "\r" + row + "\r"},
      {"CR CR LF", kOwnHeader + "\r\r\n" + row + "\r\r\n"},
  };
  for (const auto& [name, bytes] : inputs) {
    const ImportReading reading = ParseImport(bytes);
    ASSERT_EQ(reading.cards.size(), 1u) << name;
    EXPECT_EQ(reading.cards[0].line, 2) << name;
    EXPECT_EQ(reading.cards[0].card[CardField::Titel], "\xC4rger") << name;
    EXPECT_EQ(reading.cards[0].card[CardField::Herausgeber], "S\xFC\xDF") << name;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(reading.warnings.empty()) << name << ": " << reading.warnings.front();
  }
}

// One byte that is not UTF-8 does not turn the umlauts of a UTF-8 file into two characters:
// it becomes "?" and is warned. Characters the code page lacks are transliterated and counted.
TEST(ImportReadingTest, ABadByteAndForeignLettersAreReplacedAndCounted) {
  // The literals are split before "esk" because a hex escape takes in all hex digits that follow
  // it, and "e" is one.
  const ImportReading reading = ParseImport(kOwnHeader + "\n\xC3\x84rger\xFF;Dvo\xC5\x99\xC3\xA1k;\xC4\x8C" "esk\xC3\xA1;"
                                                         "\xC5\x82\xC5\x91;;;;\n\xE2\x80\x9CZitat\xE2\x80\x9D;\xCE\xA9;;;;;;\n");
  ASSERT_EQ(reading.cards.size(), 2u);
  EXPECT_EQ(reading.cards[0].card[CardField::Titel], "\xC4rger?");
  EXPECT_EQ(reading.cards[0].card[CardField::Herausgeber], "Dvor\xE1k");
  EXPECT_EQ(reading.cards[0].card[CardField::Klassifizierung], "Cesk\xE1");
  EXPECT_EQ(reading.cards[0].card[CardField::Bewertung], "lo");
  EXPECT_EQ(reading.cards[1].card[CardField::Titel], "\x93Zitat\x94");  // the code page has these quotes
  EXPECT_EQ(reading.cards[1].card[CardField::Herausgeber], "?");
  // Counted are ř, Č, ł, ő and Ω. The byte 0xFF is not among them, since it has its own warning,
  // and á and the quotes exist in the code page.
  EXPECT_EQ(reading.replaced_characters, 5);
  EXPECT_EQ(reading.warnings, (std::vector<std::string>{"Zeile 2: Bytes, die kein UTF-8 sind, durch \"?\" ersetzt"}));
}

// Rows of nothing but separators, as spreadsheets leave them, are no cards.
TEST(ImportReadingTest, EmptyRowsAreSkippedAndCounted) {
  const ImportReading reading = ParseImport("Album,Artist,Year\r\nA,B,1990\r\n,,\r\n\r\n , ,\r\nC,D,0\r\n,,\r\n,,\r\n");
  ASSERT_EQ(reading.cards.size(), 2u);
  EXPECT_EQ(reading.cards[1].line, 6);
  EXPECT_EQ(reading.cards[1].card[CardField::Jahr], "");
  EXPECT_EQ(reading.empty_rows, 5);
}

// A record-database export with the carriers users have: the Art, the year, the rating word,
// and the whole Format and the release key in the Bemerkung.
TEST(ImportReadingTest, TheRecordDatabaseFormatsBecomeTheArt) {
  const ImportReading reading = ReadImportFile(FixturePath("record-database-formats.csv"));
  ASSERT_EQ(reading.format, ImportFormat::kRecordDatabase);
  // An ASSERT, because the loop below indexes eight cards and would read past the end of a shorter
  // list.
  ASSERT_EQ(reading.cards.size(), 8u);
  const char* const arts[] = {"CD", "CD", "LP", "LP", "LP", "MC", "CD", ""};
  const char* const years[] = {"2015", "2015", "1969", "", "1977", "", "1990", "1990"};
  const char* const ratings[] = {"hervorragend", "sehr gut", "gut", "mittelm\xE4\xDFig", "schwach", "", "", ""};
  // The three arrays run parallel to the rows of the fixture, whose release_id values go up from
  // 101 to 108. A row added to the fixture needs an entry in each array.
  for (std::size_t i = 0; i < 8; ++i) {
    const ImportedFields card = reading.cards[i].card;
    EXPECT_EQ(card[CardField::Art], arts[i]) << i;
    EXPECT_EQ(card[CardField::Jahr], years[i]) << i;
    EXPECT_EQ(card[CardField::Bewertung], ratings[i]) << i;
    EXPECT_EQ(reading.cards[i].release_id, std::to_string(101 + i));
    EXPECT_TRUE(card[CardField::Bemerkung].ends_with("; release_id " + std::to_string(101 + i))) << i;
  }
  EXPECT_EQ(reading.cards[2].card[CardField::Bemerkung].substr(0, 22), "7\", Single, Pap; Label");
  EXPECT_EQ(reading.cards[4].card[CardField::Titel], "F\xFCnf");
  EXPECT_TRUE(reading.warnings.empty());
}

// The collection manager's own export (English, 18 columns, UTF-8, a note over two lines).
TEST(ImportReadingTest, TheCollectionManagersExportKeepsWhatTheUserKept) {
  const ImportReading reading = ReadImportFile(FixturePath("collection-manager-en.csv"));
  ASSERT_EQ(reading.format, ImportFormat::kCollectionManager);
  ASSERT_EQ(reading.cards.size(), 5u);
  const ImportedCardView aerzte = reading.cards[0];
  EXPECT_EQ(aerzte.card[CardField::Titel], "Die \xC4rzte fr\xFCher!");
  EXPECT_EQ(aerzte.card[CardField::Herausgeber], "Die \xC4rzte");
  EXPECT_EQ(aerzte.card[CardField::Klassifizierung], "Punk; Deutschrock");
  EXPECT_EQ(aerzte.card[CardField::Bewertung], "hervorragend");
  EXPECT_EQ(aerzte.card[CardField::Jahr], "1989");
  EXPECT_EQ(aerzte.card[CardField::Art], "CD");
  EXPECT_EQ(aerzte.card[CardField::Preis], "12,99 \x80");
  // The sum of the three tracks checked below: 3:05 + 4:21 + 3:40 = 11:06.
  EXPECT_EQ(aerzte.card[CardField::Gesamtdauer], "11:06");
  // The line break inside the quoted note is kept as CR LF. The literal is split after \xDF
  // because the "e" of "en" would otherwise be read as part of the escape.
  EXPECT_EQ(aerzte.card[CardField::Bemerkung],
            "Erstpressung, H\xFClle leicht \"angesto\xDF" "en\", Booklet fehlt.\r\nZweite Zeile der Notiz.; "
            "Label: Rillenschlange; Geschenk; Stichw\xF6rter: Lieblinge; Gekauft: 2019-03-02; Erfasst: 2027-01-04");
  EXPECT_EQ(aerzte.tracks, (std::vector<Track>{{"Zu sp\xE4t", "Die \xC4rzte", "3:05"},
                                               {"Schrei nach Liebe (Maxi-V", "Die \xC4rzte", "4:21"},
                                               {"Westerland", "", "3:40"}}));
  const ImportedCardView homogenic = reading.cards[1];
  EXPECT_EQ(homogenic.card[CardField::Art], "LP");
  EXPECT_EQ(homogenic.card[CardField::Preis], "$24.00");
  const ImportedCardView dvorak = reading.cards[2];
  EXPECT_EQ(dvorak.line, 5);
  EXPECT_EQ(dvorak.card[CardField::Herausgeber], "Anton\xEDn Dvor\xE1k; Cesk\xE1 filharmonie");
  EXPECT_EQ(dvorak.card[CardField::Art], "MC");
  EXPECT_EQ(dvorak.card[CardField::Bemerkung],
            "Ausgeliehen an J\xFCrgen; R\xFC" "ckgabe 1.5.; Label: Supraphon; verliehen; Erfasst: 2027-01-04");
  EXPECT_EQ(dvorak.tracks[0].titel, "Slawischer Tanz Nr. 1 C-D");
  EXPECT_EQ(reading.cards[3].tracks[3], (Track{"Time: The Conqueror", "Jethro Tull", "10:05"}));
  const ImportedCardView motoerhead = reading.cards[4];
  EXPECT_EQ(motoerhead.card[CardField::Titel], "Mot\xF6rhead, Ace of Spades; Deluxe");
  EXPECT_EQ(motoerhead.card[CardField::Art], "");
  // A medium without an Art is not lost: "DVD" leaves Art empty and goes into the Bemerkung
  // instead.
  EXPECT_EQ(motoerhead.card[CardField::Bemerkung], "DVD; Erfasst: 2027-01-04");
  EXPECT_EQ(reading.replaced_characters, 4);  // ř, and Č three times
  // Columns that have no place on the card are reported by their headings, so the user can learn
  // what was left behind.
  EXPECT_EQ(reading.unused_columns, (std::vector<std::string>{"Cover", "ID", "Date Modified"}));
}

}  // namespace
}  // namespace musik
