// "musik import" run as a process: standard input, pipes and FIFOs, warnings on standard
// error, skipping duplicates, inputs that are no import file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "store/index.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using Outcome = testing::ProgramRun;

// Runs the program with the arguments; `input` is written into its standard input, a pipe.
Outcome RunMusik(const std::vector<std::string>& args, const std::string& input = "") {
  return testing::RunProgram(MUSIK_PROGRAM, args, {.input = input});
}

const std::string kExport =
    "Titel\tHerausgeber\tKlassifizierung\tBew\tJahr\tArt\tPreis\tDauer\r\n"
    "Adagio\tTonhaus\t\t\t\t\t\t\r\n"
    "Blues\tTonhaus\t\t\t\t\t\t\r\n"
    "Zugabe\tKlangwerk\t\t\t\t\t\t\r\n";

class ImportCommandTest : public testing::TempDirTest {};

// Standard input as "-" and as /dev/stdin, a FIFO with a writer, and <(...) alike are read to
// their end.
TEST_F(ImportCommandTest, PipesAndFifosAreReadToTheirEnd) {
  const Outcome dash = RunMusik({"import", "-", Path("a.MUS")}, kExport);
  EXPECT_EQ(dash.code, 0) << dash.err;
  EXPECT_EQ(dash.out, "3 Karten hinzugef\u00fcgt.\n");
  const Outcome dev = RunMusik({"import", "/dev/stdin", Path("b.MUS")}, kExport);
  EXPECT_EQ(dev.code, 0) << dev.err;
  EXPECT_EQ(ReadLastIndex(DatabasePathsFor(Path("b.MUS"))), 2);

  const std::string fifo = Path("eingang.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    // In two pieces, so that a reader that stops at the first one loses cards.
    ASSERT_EQ(::write(fd, kExport.data(), 80), 80);
    ::usleep(50 * 1000);
    ASSERT_EQ(::write(fd, kExport.data() + 80, kExport.size() - 80), static_cast<ssize_t>(kExport.size() - 80));
    ::close(fd);
  });
  const Outcome fromFifo = RunMusik({"import", fifo, Path("c.MUS")});
  writer.join();
  EXPECT_EQ(fromFifo.code, 0) << fromFifo.err;
  EXPECT_EQ(ReadLastIndex(DatabasePathsFor(Path("c.MUS"))), 2);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Warnings go to standard error, so that standard output holds only the rows and the summary.
TEST_F(ImportCommandTest, WarningsGoToStandardError) {
  testing::WriteFileText(Path("lang.txt"),
                         "Titel;Herausgeber;Klassifizierung;Bew;Jahr;Art;Preis;Dauer\r\n" + std::string(60, 'T') +
                             ";Tonhaus;;;;;;\r\n");
  const Outcome o = RunMusik({"import", Path("lang.txt"), Path("a.MUS"), "--vorschau"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "neu:     Zeile 2: " + std::string(50, 'T') + " | Tonhaus\n"
                   "1 Karten k\u00e4men hinzu, davon 0 doppelt; nichts geschrieben.\n");
  EXPECT_EQ(o.err, "Warnung: Zeile 2: Titel auf 50 Zeichen gek\u00fcrzt\n");
}

// The same file twice: with --ohne-doppelte the second import adds nothing; without it the
// cards are added and counted as duplicates.
TEST_F(ImportCommandTest, ASecondImportWithoutDuplicatesAddsNothing) {
  testing::WriteFileText(Path("in.txt"), kExport + "BLUES\t  tonhaus \t\t\t\t\t\t\r\n");
  const Outcome first = RunMusik({"import", Path("in.txt"), Path("a.MUS"), "--ohne-doppelte"});
  EXPECT_EQ(first.out, "3 Karten hinzugef\u00fcgt, 1 doppelte \u00fcbersprungen.\n");
  const Outcome preview = RunMusik({"import", Path("in.txt"), Path("a.MUS"), "--vorschau", "--ohne-doppelte"});
  EXPECT_EQ(preview.out.substr(0, 40), "doppelt: Zeile 2: Adagio | Tonhaus\ndoppe");
  const Outcome second = RunMusik({"import", Path("in.txt"), Path("a.MUS"), "--ohne-doppelte"});
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out, "0 Karten hinzugef\u00fcgt, 4 doppelte \u00fcbersprungen.\n");
  EXPECT_EQ(ReadLastIndex(DatabasePathsFor(Path("a.MUS"))), 2);
  const Outcome third = RunMusik({"import", Path("in.txt"), Path("a.MUS")});
  EXPECT_EQ(third.out, "4 Karten hinzugef\u00fcgt, davon 4 doppelt.\n");
  EXPECT_EQ(ReadLastIndex(DatabasePathsFor(Path("a.MUS"))), 6);
}

// A file that is no import file: a gigabyte of zeros (sparse, so the test writes nothing) is
// refused after its first piece; a folder cannot be read. Nothing is created.
TEST_F(ImportCommandTest, InputsThatAreNoImportFileAreRefused) {
  const std::string zeros = Path("nullen.bin");
  testing::WriteFileText(zeros, "");
  std::filesystem::resize_file(zeros, 1ull << 30);
  const Outcome o = RunMusik({"import", zeros, Path("a.MUS")});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "musik: " + zeros + ": Unbekanntes Format: die Kopfzeile passt weder zum eigenen Export noch zu "
                                       "einem der beiden Sammlungsexporte.\n");
  const Outcome folder = RunMusik({"import", Path(""), Path("a.MUS")});
  EXPECT_EQ(folder.code, 2);
  EXPECT_NE(folder.err.find("Dateizugriff verweigert"), std::string::npos) << folder.err;
  const Outcome empty = RunMusik({"import", "-", Path("a.MUS")}, "");
  EXPECT_EQ(empty.code, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("a.MUS")));
}

// The help names the three formats by their headers.
TEST_F(ImportCommandTest, TheHelpNamesTheThreeFormatsByTheirHeaders) {
  const Outcome help = RunMusik({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* header : {"Titel,Herausgeber,Klassifizierung,", "Catalog#,Artist,Title,...", "Album,Medium,Artist,...",
                             "Album,Medium,K\u00fcnstler,...", "--ohne-doppelte", "EINGABE \"-\""}) {
    EXPECT_NE(help.out.find(header), std::string::npos) << header;
  }
}

// --spalten reads a header of its own by the names given, one per column ("-" leaves one out);
// a wrong name or count is refused before anything is written, and --help names the option.
TEST_F(ImportCommandTest, ColumnsOfItsOwnAreReadByTheNamesGiven) {
  testing::WriteFileText(Path("eigene.csv"),
                         "Band;Platte;Notiz;Erschienen\r\nTonhaus;Zwielicht;egal;2001-05-04\r\n"
                         "Klangwerk;Adagio;;1999\r\n");
  const Outcome o = RunMusik({"import", Path("eigene.csv"), Path("a.MUS"), "--spalten", "Herausgeber, titel,-,Jahr",
                              "--vorschau"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "neu:     Zeile 2: Zwielicht | Tonhaus\nneu:     Zeile 3: Adagio | Klangwerk\n"
                   "2 Karten k\u00e4men hinzu, davon 0 doppelt; nichts geschrieben.\nNicht \u00fcbernommen: Notiz\n");
  const Outcome added = RunMusik({"import", Path("eigene.csv"), Path("a.MUS"), "--spalten", "Herausgeber,Titel,-,Jahr"});
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(ReadLastIndex(DatabasePathsFor(Path("a.MUS"))), 1);
  const CardDatabase db = DatabasePathsFor(Path("a.MUS"));
  const std::vector<uint8_t> before = testing::ReadBytes(db.mus);

  const std::pair<const char*, const char*> refused[] = {
      {"Herausgeber,Titel,Interpret,Jahr", "musik: --spalten: unbekannte Spalte \"Interpret\""},
      {"Titel,Titel,-,Jahr", "musik: --spalten: Spalte \"Titel\" zweimal genannt\n"},
      {"Herausgeber,Titel", ": Die Spaltenzuordnung nennt 2 Spalten, die Kopfzeile hat 4.\n"},
  };
  for (const auto& [names, message] : refused) {
    const Outcome r = RunMusik({"import", Path("eigene.csv"), Path("a.MUS"), "--spalten", names});
    EXPECT_EQ(r.code, 1) << names;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  EXPECT_EQ(testing::ReadBytes(db.mus), before);
  EXPECT_NE(RunMusik({"--help"}).out.find("--spalten \"Titel,Herausgeber,-,Jahr\""), std::string::npos);
}

}  // namespace
}  // namespace musik
