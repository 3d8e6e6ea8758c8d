/*
 * Tests the writer without any user interface: each test builds a small database in a temporary
 * folder, exports it and compares the resulting bytes or the error code. The successful cases fix
 * the format, the card order and the handling of special characters. The failing ones check that
 * an older target keeps its contents and that no partial file stays in the folder. ExportDatabase
 * replaces an ordinary existing file without asking, so the refusals tested here have to come from
 * the writer itself.
 */
#include "export/export_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "export/export_file.h"
#include "store/io_error.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik::testing {
namespace {

class ExportWriterTest : public TempDirTest {
 protected:
  // A card with every field filled, the Bemerkung and a track included.
  CardRecord FullCard(const std::string& titel) {
    CardRecord card;
    // Set to a value other than zero, like the Bemerkung below, so that it would be noticed if it
    // found its way into the output.
    card.marked = 1;
    card[CardField::Titel] = titel;
    card[CardField::Herausgeber] = "Tonhaus";
    card[CardField::Klassifizierung] = "Jazz";
    card[CardField::Bewertung] = "gut";
    card[CardField::Jahr] = "1990";
    card[CardField::Art] = "CD";
    // The comma is deliberate: with a comma as separator and no quotes, the eight fields of this
    // card read as nine pieces.
    card[CardField::Preis] = "19,90";
    card[CardField::Gesamtdauer] = "45:00";
    card[CardField::Bemerkung] = "verliehen an Peter";
    return card;
  }

  // Cards in title order at the record numbers given.
  CardDatabase Build(const std::vector<std::pair<std::string, int32_t>>& cards) {
    // Works in two passes. BuildDatabase creates the files with index entries and one track per
    // card, then WriteCard puts the full card at the same record number. The title is the same in
    // both passes, so the index still matches the cards.
    std::vector<TestCard> test_cards;
    for (const auto& [titel, record] : cards) test_cards.push_back({titel, record, {{"Stueck", "Anna", "3:00"}}});
    const CardDatabase db = BuildDatabase(Path("a.MUS"), test_cards);
    for (const auto& [titel, record] : cards) WriteCard(db, record, FullCard(titel), false);
    return db;
  }

  // Names of temporary files an export left behind; empty when it cleaned up. The dot at the end
  // of "out.ASC." keeps the finished out.ASC out of the list. Only the test folder itself is
  // searched, not its subfolders.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
      const std::string name = e.path().filename().string();
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (name.find(".XXXXXX") != std::string::npos || name.rfind("out.ASC.", 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(ExportWriterTest, SixVariantsHeaderAndLine) {
  const CardDatabase db = Build({{"Adagio", 0}});
  struct Case {
    ExportFormat format;
    const char* header;
    const char* line;
  };
  // Three separators, each without and with quotes. The header follows the same quoting as the
  // cards.
  const Case cases[] = {
      {{'\t', false}, "Titel\tHerausgeber\tKlassifizierung\tBew\tJahr\tArt\tPreis\tDauer",
       "Adagio\tTonhaus\tJazz\tgut\t1990\tCD\t19,90\t45:00"},
      {{',', false}, "Titel,Herausgeber,Klassifizierung,Bew,Jahr,Art,Preis,Dauer",
       "Adagio,Tonhaus,Jazz,gut,1990,CD,19,90,45:00"},
      {{';', false}, "Titel;Herausgeber;Klassifizierung;Bew;Jahr;Art;Preis;Dauer",
       "Adagio;Tonhaus;Jazz;gut;1990;CD;19,90;45:00"},
      {{'\t', true}, "\"Titel\"\t\"Herausgeber\"\t\"Klassifizierung\"\t\"Bew\"\t\"Jahr\"\t\"Art\"\t\"Preis\"\t\"Dauer\"",
       "\"Adagio\"\t\"Tonhaus\"\t\"Jazz\"\t\"gut\"\t\"1990\"\t\"CD\"\t\"19,90\"\t\"45:00\""},
      {{',', true}, "\"Titel\",\"Herausgeber\",\"Klassifizierung\",\"Bew\",\"Jahr\",\"Art\",\"Preis\",\"Dauer\"",
       "\"Adagio\",\"Tonhaus\",\"Jazz\",\"gut\",\"1990\",\"CD\",\"19,90\",\"45:00\""},
      {{';', true}, "\"Titel\";\"Herausgeber\";\"Klassifizierung\";\"Bew\";\"Jahr\";\"Art\";\"Preis\";\"Dauer\"",
       "\"Adagio\";\"Tonhaus\";\"Jazz\";\"gut\";\"1990\";\"CD\";\"19,90\";\"45:00\""},
  };
  for (const Case& c : cases) {
    // All six variants go to the same name, so from the second one on an existing file is
    // replaced, and nothing of the longer or shorter predecessor may remain.
    ExportDatabase(db, Path("out.ASC"), c.format);
    // One card gives exactly two lines, the last one ending in CR LF too. Neither the
    // Bemerkung, the marked flag nor the track list appears.
    EXPECT_EQ(ReadFileText(Path("out.ASC")), std::string(c.header) + "\r\n" + c.line + "\r\n") << c.header;
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ExportWriterTest, CardsComeInTitleOrderWhateverTheirRecordNumbers) {
  // Record order would give Blues, Zugabe, Adagio, so the expected text can come only from
  // following the index.
  const CardDatabase db = Build({{"Adagio", 2}, {"Blues", 0}, {"Zugabe", 1}});
  ExportDatabase(db, Path("liste"), {';', false});
  const std::string text = ReadFileText(Path("liste"));  // the name is used without an extension
  const std::string header = ExportHeader({';', false}) + "\r\n";
  EXPECT_EQ(text, header + "Adagio;Tonhaus;Jazz;gut;1990;CD;19,90;45:00\r\n" +
                      "Blues;Tonhaus;Jazz;gut;1990;CD;19,90;45:00\r\n" +
                      "Zugabe;Tonhaus;Jazz;gut;1990;CD;19,90;45:00\r\n");
  EXPECT_EQ(text.find("verliehen"), std::string::npos);
  EXPECT_EQ(text.find("Stueck"), std::string::npos);
}

TEST_F(ExportWriterTest, SeparatorsAndQuotesInsideFieldsAreWrittenUnchanged) {
  const CardDatabase db = Build({{"Eins, Zwei", 0}});
  // The card is read, changed and written back with its title untouched, because the index entry
  // still carries that title.
  CardRecord card = ReadCard(db, 0);
  // Quotes inside a field are not doubled: in the quoted variant this becomes "Der "Echte"" with
  // two quotes at the end.
  card[CardField::Herausgeber] = "Der \"Echte\"";
  // An empty field still takes its place: two separators in a row without quoting, an empty pair
  // of quotes with it.
  card[CardField::Klassifizierung] = "";
  card[CardField::Art] = "CD\xE4";  // code page 1252 bytes stay single bytes
  WriteCard(db, 0, card, false);

  ExportDatabase(db, Path("k.ASC"), {',', false});
  // In the literal a comma follows \xE4, and further down a quote. A hexadecimal digit there would
  // be taken into the escape and change the byte.
  EXPECT_EQ(ReadFileText(Path("k.ASC")), ExportHeader({',', false}) +
                                             "\r\nEins, Zwei,Der \"Echte\",,gut,1990,CD\xE4,19,90,45:00\r\n");
  ExportDatabase(db, Path("k.ASC"), {',', true});  // replaced without a question
  EXPECT_EQ(ReadFileText(Path("k.ASC")),
            ExportHeader({',', true}) +
                "\r\n\"Eins, Zwei\",\"Der \"Echte\"\",\"\",\"gut\",\"1990\",\"CD\xE4\",\"19,90\",\"45:00\"\r\n");
}

TEST_F(ExportWriterTest, LongestFieldsGiveLinesOf184And200Characters) {
  const CardDatabase db = Build({{std::string(50, 'T'), 0}});
  CardRecord card = ReadCard(db, 0);
  const char fill[] = {'T', 'H', 'K', 'B', 'J', 'A', 'P', 'D'};
  // Relies on the first eight CardField values being the exported columns. Each is filled to its
  // full capacity with a letter of its own.
  for (std::size_t i = 0; i < 8; ++i) {
    const auto field = static_cast<CardField>(i);
    card[field] = std::string(CardFieldLayout(field).capacity, fill[i]);
  }
  WriteCard(db, 0, card, false);
  for (const bool quoted : {false, true}) {
    ExportDatabase(db, Path("x.ASC"), {'\t', quoted});
    const std::string text = ReadFileText(Path("x.ASC"));
    const std::size_t start = text.find("\r\n") + 2;
    // What follows the header is a single line, and the 2 takes off its CR LF. The fields hold 177
    // characters and seven tabs make 184; eight pairs of quotes add 16, which gives 200.
    EXPECT_EQ(text.size() - start - 2, quoted ? 200u : 184u);
  }
}

TEST_F(ExportWriterTest, MissingTagFileFailsBeforeTheExportFileIsCreated) {
  const CardDatabase db = Build({{"Adagio", 0}});
  // The track list is not part of the export, yet a database without this file is refused, and
  // early enough that no target appears.
  std::filesystem::remove(db.tag);
  EXPECT_EQ(IoCodeOf([&] { ExportDatabase(db, Path("out.ASC"), {}); }), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("out.ASC")));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ExportWriterTest, FailedExportKeepsTheOlderFileAndLeavesNoPartOfTheNewOne) {
  // Enough cards for several blocks, so that the failure comes after data was written.
  std::vector<std::pair<std::string, int32_t>> cards;
  // Starting at 100000 keeps all numbers at six digits, so text order equals numeric order and
  // index entry 15000 is "Titel 115000". A line takes 51 bytes, about 1 MB in all, so the limit of
  // 64 KiB is reached after roughly 1280 lines.
  for (int i = 0; i < 20000; ++i) cards.emplace_back("Titel " + std::to_string(100000 + i), i);
  const CardDatabase db = Build(cards);
  WriteFileText(Path("out.ASC"), "alter Export\r\n");

  // A write that the file system refuses: the file-size limit stops the export file at 64 KiB.
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
  // raise it again afterwards.
  small.rlim_cur = 64 * 1024;
  // By default this signal ends the process when the limit is exceeded. Once it is ignored, the
  // write fails with an error instead, which the export can report. It must therefore be set
  // before the limit.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int write_code = IoCodeOf([&] { ExportDatabase(db, Path("out.ASC"), {}); });
  // Limit and handler apply to the whole process, so both are put back before the checks and
  // before the index file is written below.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(write_code, kDiskFull);
  EXPECT_EQ(ReadFileText(Path("out.ASC")), "alter Export\r\n");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  // A read that fails half way: an index entry names a record past the end of the cards.
  WriteIndexEntry(db, 15000, {"Titel 115000", 999999}, false);
  // The cards end at record 19999, so record 999999 cannot be read. The entries before it have
  // already been exported by then, which makes this a failure in the middle of the work.
  EXPECT_EQ(IoCodeOf([&] { ExportDatabase(db, Path("out.ASC"), {}); }), kReadPastEof);
  EXPECT_EQ(ReadFileText(Path("out.ASC")), "alter Export\r\n");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  // A folder that does not exist.
  EXPECT_EQ(IoCodeOf([&] { ExportDatabase(db, Path("fehlt/out.ASC"), {}); }), kFileNotFound);
}

TEST_F(ExportWriterTest, AFileOfTheDatabaseIsNeverReplacedByTheExport) {
  const CardDatabase db = Build({{"Adagio", 0}});
  const std::vector<uint8_t> cards = ReadBytes(db.mus);
  std::filesystem::create_directory(Path("sub"));
  // The last target is another spelling of a.MUS: comparing path strings would miss it. The folder
  // "sub" has to exist for the path to resolve.
  for (const std::string& target : {db.mus, db.idx, db.tag, db.dat, Path("sub/../a.MUS")}) {
    EXPECT_TRUE(IsDatabaseFile(db, target)) << target;
    EXPECT_EQ(IoCodeOf([&] { ExportDatabase(db, target, {}); }), kAccessDenied) << target;
  }
  EXPECT_EQ(ReadBytes(db.mus), cards);
  // Sharing the database's base name is not enough, and the file need not exist for the question
  // to be answered.
  EXPECT_FALSE(IsDatabaseFile(db, Path("a.ASC")));
}

// Another card database's files are never replaced by the export either: a file whose name
// ends in a database extension (any case) with the other three beside it under the same name.
TEST_F(ExportWriterTest, AFileOfAnotherDatabaseIsNeverReplacedByTheExport) {
  const CardDatabase db = Build({{"Adagio", 0}});
  std::filesystem::create_directory(Path("pop"));
  const CardDatabase pop = BuildDatabase(Path("pop/pop.MUS"), {{"Rock", 0}});
  // Leaves a database with mixed upper and lower case extensions. pop.idx now holds a name that is
  // gone, hence the literal path in the cases.
  std::filesystem::rename(pop.idx, Path("pop/pop.idx"));
  WriteFileText(Path("pop/pop.ASC"), "alt\r\n");
  WriteFileText(Path("pop/POP.TAG"), "alt\r\n");  // another name: Linux tells the cases apart
  WriteFileText(Path("allein.DAT"), "alt\r\n");
  // A relative link target is resolved from the folder of the link, so this leads to pop/pop.DAT
  // in the test folder.
  std::filesystem::create_symlink("pop/pop.DAT", Path("link.ASC"));
  struct Case {
    std::string target;
    bool refused;
  };
  // The refused cases include a link and a detour through "..", so the real file counts and not
  // the spelling. POP.TAG and allein.DAT lack their three companions, pop.ASC has another
  // extension, and neu.MUS does not exist yet.
  for (const Case& c : {Case{pop.mus, true}, Case{Path("pop/pop.idx"), true}, Case{pop.tag, true}, Case{pop.dat, true},
                        Case{Path("link.ASC"), true}, Case{Path("pop/../pop/pop.MUS"), true},
                        Case{Path("pop/pop.ASC"), false}, Case{Path("pop/POP.TAG"), false},
                        Case{Path("allein.DAT"), false}, Case{Path("neu.MUS"), false}}) {
    EXPECT_EQ(IsCollectionFile(c.target), c.refused) << c.target;
    // A target that does not exist has no bytes to remember; this applies to neu.MUS, which the
    // export creates.
    const std::vector<uint8_t> bytes = std::filesystem::exists(c.target) ? ReadBytes(c.target) : std::vector<uint8_t>{};
    if (c.refused) {
      EXPECT_EQ(IoCodeOf([&] { ExportDatabase(db, c.target, {}); }), kAccessDenied) << c.target;
      EXPECT_EQ(ReadBytes(c.target), bytes) << c.target;
    } else {
      ExportDatabase(db, c.target, {});
      EXPECT_EQ(ReadFileText(c.target).substr(0, 5), "Titel") << c.target;
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.ASC")));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// The export through a link writes the file the link names; a write-protected file (root too)
// is refused with "Dateizugriff verweigert" and keeps its bytes.
TEST_F(ExportWriterTest, ALinkStaysALinkAndAWriteProtectedFileIsKept) {
  const CardDatabase db = Build({{"Adagio", 0}});
  WriteFileText(Path("ziel.asc"), "alt\r\n");
  std::filesystem::create_symlink("ziel.asc", Path("link.asc"));
  // Only the separator is given; quoting keeps its default, which is off.
  ExportDatabase(db, Path("link.asc"), {','});
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.asc")));
  EXPECT_EQ(ReadFileText(Path("ziel.asc")),
            "Titel,Herausgeber,Klassifizierung,Bew,Jahr,Art,Preis,Dauer\r\n"
            "Adagio,Tonhaus,Jazz,gut,1990,CD,19,90,45:00\r\n");

  // Write permission is missing for everyone. Renaming a new file over this one would still work,
  // since that depends on the folder's permissions, so the refusal needs a check of the file
  // itself.
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
  for (const char* target : {"ziel.asc", "link.asc"}) {
    WriteFileText(Path("ziel.asc"), "alt\r\n");
    std::filesystem::permissions(Path("ziel.asc"), read_only);
    EXPECT_EQ(IoCodeOf([&] { ExportDatabase(db, Path(target), {}); }), kAccessDenied) << target;
    EXPECT_EQ(ReadFileText(Path("ziel.asc")), "alt\r\n") << target;
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.asc"))) << target;
    for (const auto& e : std::filesystem::directory_iterator(dir())) {
      // Temporary names are looked for by ".~" here, as the targets are not called out.ASC and the
      // prefix test in Leftovers would not find them.
      EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << target << ": " << e.path();
    }
    // Gives the owner write permission back, because the next round starts by writing the same
    // file again.
    std::filesystem::permissions(Path("ziel.asc"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

}  // namespace
}  // namespace musik::testing
