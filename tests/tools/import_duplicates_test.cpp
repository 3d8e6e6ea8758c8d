// Duplicates: the folded comparison of Titel and Herausgeber, and the release key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/index.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"
#include "tools/card_identity.h"
#include "tools/card_import.h"

namespace musik {
namespace {

class ImportDuplicatesTest : public testing::TempDirTest {};

TEST(CardIdentityTest, FoldingIgnoresCaseAndBlanksOnly) {
  const std::pair<const char*, const char*> same[] = {
      {"DEBIL", "debil"},
      {"DIE \xC4RZTE", "die \xE4rzte"},  // umlauts
      {"\xC0\xC9\xD6\xDC\xDE", "\xE0\xE9\xF6\xFC\xFE"},
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},  // Š Œ Ž Ÿ
      {"  Die   \xC4rzte ", "die \xE4rzte"},
      {"a\tb\xA0" "c", "a b c"},
  };
  for (const auto& [a, b] : same) EXPECT_EQ(FoldForComparison(a), FoldForComparison(b)) << a;
  const std::pair<const char*, const char*> different[] = {
      {"\xC4rzte", "Aerzte"}, {"Stra\xDF" "e", "Strasse"}, {"ab", "a b"}, {"\xD7", "\xF7"}, {"Blues.", "Blues"}};
  for (const auto& [a, b] : different) EXPECT_NE(FoldForComparison(a), FoldForComparison(b)) << a;
  EXPECT_EQ(FoldForComparison("  Die   \xC4RZTE  "), "die \xE4rzte");
  EXPECT_NE(DuplicateKey("a b", "c"), DuplicateKey("a", "b c"));
}

// Long texts, with blanks and letters at every place of eight bytes, fold as short ones.
TEST(CardIdentityTest, LongTextsFoldLikeShortOnes) {
  const std::pair<const char*, const char*> cases[] = {
      {"THE  ROLLING STONES  -  LIVE AT THE BBC  ", "the rolling stones - live at the bbc"},
      {" Abcdefg HIJKLMNO  PQRSTUV\tWXYZ", "abcdefg hijklmno pqrstuv wxyz"},
      {"ABCDEFG  HIJKLMNOP", "abcdefg hijklmnop"},
      {"        LEADING EIGHT", "leading eight"},
      {"EIGHT A TRAILING        ", "eight a trailing"},
      {"@[`{ABYZ@[`{abyz", "@[`{abyz@[`{abyz"},
      {"SCH\xD6NE  GR\xDC\xDF" "E AUS DER FERNE\xA0\xA0", "sch\xF6ne gr\xFC\xDF" "e aus der ferne"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(FoldForComparison(text), folded) << text;
}

// A row is a duplicate of a card already there, of an earlier row, or of a card whose
// Bemerkung names its release_id.
TEST_F(ImportDuplicatesTest, DuplicatesAreFoundInTheDatabaseAndInTheFile) {
  const CardDatabase db = testing::BuildDatabase(Path("a.MUS"), {{.titel = "Debil", .record_number = 0, .herausgeber = "Die \xC4rzte"},
                                                                 {.titel = "Zugabe", .record_number = 1}});
  // The Bemerkung of a card imported earlier from the record database.
  ImportedCard earlier;
  earlier.card[CardField::Titel] = "Anders";
  earlier.card[CardField::Bemerkung] = "CD; release_id 4711";
  ImportCards(db, {earlier});
  const ImportReading reading = ParseImport(
      "Catalog#,Artist,Title,Format,release_id\n"
      "1,DIE \xC3\x84RZTE,DEBIL,CD,1\n"        // the card there, in other case
      "2,Neu,Neu,CD,2\n"                      // new
      "3,neu,  neu ,CD,3\n"                   // the row before, other case and blanks
      "4,Andere,Umbenannt,CD,4711\n"          // its release_id is in a Bemerkung
      "5,Die \xC3\x84rzte,Debil Live,CD,5\n"  // new
      "6,,Zugabe,CD,\n");                     // the card there, no Herausgeber
  EXPECT_EQ(FindDuplicates(db, reading.cards), (std::vector<bool>{true, false, true, true, false, true}));
  // The index order stays bytewise: the folding is only for comparing.
  ImportCards(db, reading.cards);
  const std::vector<std::string> expected = {"  neu ", "Anders", "DEBIL", "Debil", "Debil Live",
                                             "Neu",    "Umbenannt", "Zugabe", "Zugabe"};
  ASSERT_EQ(ReadLastIndex(db), 8);
  for (int32_t p = 0; p <= 8; ++p) EXPECT_EQ(ReadIndexEntry(db, p).key, expected[static_cast<std::size_t>(p)]);
}

TEST_F(ImportDuplicatesTest, ADatabaseWithoutFilesHasOnlyTheFilesOwnDuplicates) {
  const ImportReading reading = ParseImport("Album,Artist\nA,B\na,b\nC,B\n");
  EXPECT_EQ(FindDuplicates(DatabasePathsFor(Path("neu.MUS")), reading.cards), (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace musik
