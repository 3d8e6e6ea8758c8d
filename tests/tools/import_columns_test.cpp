// Inputs with headings of their own: the guessed fields, the names of the command line, and
// reading with a chosen separator and encoding.
#include "tools/import_columns.h"

#include <gtest/gtest.h>

namespace musik {
namespace {

// Headings are matched after trimming blanks and ignoring case, as " album " and "ARTIST" show.
// The umlaut is the single code page 1252 byte 0xFC, so the guess works on text already in that
// encoding.
TEST(ImportColumnsTest, TheHeadingsGiveTheirFieldsOnceEach) {
  const std::pair<const char*, int> headings[] = {
      {"Titel", 0},          {" album ", 0},       {"Title", 0},        {"Interpret", 1},   {"K\xFCnstler", 1},
      {"ARTIST", 1},         {"Herausgeber", 1},   {"Jahr", 4},         {"Year", 4},        {"Format", 5},
      {"Medium", 5},         {"Art", 5},           {"Genre", 2},        {"Gattung", 2},     {"Klassifizierung", 2},
      {"Bewertung", 3},      {"Rating", 3},        {"Preis", 6},        {"Price", 6},       {"Bemerkung", 8},
      {"Notiz", 8},          {"Kommentar", 8},     {"Notes", 8},        {"Gesamtdauer", 7}, {"Titelverzeichnis", kColumnTracks},
      {"Erschienen", kColumnUnused}, {"", kColumnUnused},
  };
  for (const auto& [heading, field] : headings) EXPECT_EQ(GuessColumn(heading), field) << heading;
  // A field goes to the first heading that claims it, even if a later one bears its exact name:
  // "Album" takes 0, so "Titel" at the end stays unused, and "Interpret" takes 1 before "Artist".
  EXPECT_EQ(GuessColumns({"Interpret", "Album", "Jahr", "Format", "Genre", "Artist", "Titel"}),
            (ColumnAssignment{1, 0, 4, 5, 2, kColumnUnused, kColumnUnused}));
}

TEST(ImportColumnsTest, TheCommandLinesNamesAreTheFieldsOrADash) {
  std::string error;
  EXPECT_EQ(ParseColumnNames("Titel,herausgeber, - ,Jahr,Titelverzeichnis,Bemerkung", error),
            (ColumnAssignment{0, 1, kColumnUnused, 4, kColumnTracks, 8}));
  EXPECT_EQ(ParseColumnNames("Gesamtdauer", error), (ColumnAssignment{7}));
  // "Album" is a heading GuessColumn maps to field 0, but here only the fields' own names count,
  // so synonyms are refused.
  EXPECT_FALSE(ParseColumnNames("Titel,Album", error));
  // rfind with position 0 tests for a prefix; the rest of the message may vary.
  EXPECT_EQ(error.rfind("unbekannte Spalte \"Album\"", 0), 0u) << error;
  // Duplicates are found regardless of case, and the message quotes the second spelling as typed.
  EXPECT_FALSE(ParseColumnNames("Jahr,-,jahr", error));
  EXPECT_EQ(error, "Spalte \"jahr\" zweimal genannt");
}

TEST(ImportColumnsTest, ColumnsOfItsOwnGiveTheCardsValuesInTheirOwnForm) {
  const std::string text =
      "Album;Interpret;Bewertung;Medium;Notiz;Tracks;Erschienen;Kommentar\n"
      "Zwielicht;Tonhaus;4;Kassette;leise;Eins:Tonhaus:3:05|Zwei::4:00;2001;laut\n";
  ImportLayout layout;
  const ImportReading reading = ReadImportAs(ReadString(text), {}, &layout);
  ASSERT_EQ(reading.format, ImportFormat::kOwnColumns);
  EXPECT_EQ(layout.separator, ';');
  EXPECT_EQ(layout.encoding, TextEncoding::kUtf8);
  // "Notiz" comes first and takes field 8, which leaves "Kommentar" without one.
  EXPECT_EQ(layout.columns, (ColumnAssignment{0, 1, 3, 5, 8, kColumnTracks, kColumnUnused, kColumnUnused}));
  // Both kinds of lost column are reported: a heading with no field, and one whose field was
  // already taken.
  EXPECT_EQ(reading.unused_columns, (std::vector<std::string>{"Erschienen", "Kommentar"}));
  ASSERT_EQ(reading.cards.size(), 1u);
  const ImportedCardView c = reading.cards[0];
  EXPECT_EQ(c.card[CardField::Titel], "Zwielicht");
  EXPECT_EQ(c.card[CardField::Bewertung], "sehr gut");
  EXPECT_EQ(c.card[CardField::Art], "MC");
  EXPECT_EQ(c.card[CardField::Bemerkung], "leise");
  // No column gives a total, so it is the sum of the track times: 3:05 + 4:00 = 7:05.
  EXPECT_EQ(c.card[CardField::Gesamtdauer], "7:05");
  // The time keeps its own colon, and an empty middle part gives a track without an artist.
  EXPECT_EQ(c.tracks, (std::vector<Track>{{"Eins", "Tonhaus", "3:05"}, {"Zwei", "", "4:00"}}));

  // Given columns read any header, a known one too; their count must be the header's.
  const ImportReading own = ReadImportAs(
      ReadString("Titel\tHerausgeber\tKlassifizierung\tBew\tJahr\tArt\tPreis\tDauer\r\nA\tB\t\t\t\t\t\t\r\n"),
      {.columns = ColumnAssignment{1, 0, -1, -1, -1, -1, -1, -1}});
  EXPECT_EQ(own.format, ImportFormat::kOwnColumns);
  // The assignment swaps the first two columns, so "B" from under "Herausgeber" becomes the title.
  EXPECT_EQ(own.cards[0].card[CardField::Titel], "B");
  EXPECT_THROW(ReadImportAs(ReadString("a;b\nc;d\n"), {.columns = ColumnAssignment{0}}), ImportError);
}

TEST(ImportColumnsTest, AChosenSeparatorAndEncodingAreTakenInsteadOfTheFoundOnes) {
  // 0xF6 followed by "l" is not valid UTF-8, which rules that encoding out. The semicolon stands
  // only in the row, so it must not win over the header's comma.
  const std::string text = "Titel,Jahr\nK\xF6ln;Live,1975\n";  // code page 1252
  ImportLayout found;
  const ImportReading detected = ReadImportAs(ReadString(text), {}, &found);
  EXPECT_EQ(found.encoding, TextEncoding::kCp1252);
  EXPECT_EQ(found.separator, ',');
  EXPECT_EQ(found.columns, (ColumnAssignment{0, 4}));
  ASSERT_EQ(detected.cards.size(), 1u);
  EXPECT_EQ(detected.cards[0].card[CardField::Titel], "K\xF6ln;Live");
  EXPECT_TRUE(detected.warnings.empty());

  ImportLayout chosen;
  const ImportReading other =
      ReadImportAs(ReadString(text), {.encoding = TextEncoding::kUtf8, .separator = ';', .columns = std::nullopt}, &chosen);
  EXPECT_EQ(chosen.separator, ';');
  EXPECT_EQ(chosen.encoding, TextEncoding::kUtf8);
  // Without a semicolon the header is one single column, and its text "Titel,Jahr" matches no
  // field.
  EXPECT_EQ(chosen.header, (std::vector<std::string>{"Titel,Jahr"}));
  EXPECT_EQ(chosen.columns, (ColumnAssignment{kColumnUnused}));
  EXPECT_EQ(other.warnings, (std::vector<std::string>{"Zeile 2: Bytes, die kein UTF-8 sind, durch \"?\" ersetzt"}));
}

}  // namespace
}  // namespace musik
