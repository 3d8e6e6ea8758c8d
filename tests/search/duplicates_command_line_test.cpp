// `musik doppelte DATEI.MUS` run as a process: the groups on standard output, nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/db_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::BuildDatabase;
using testing::ReadBytes;

class DuplicatesCommandLineTest : public testing::TempDirTest {
 protected:
  // The program's standard output and exit code, run in the test's folder.
  std::string Run(const std::vector<std::string>& args, int& code) {
    const testing::ProgramRun run = testing::RunProgram(MUSIK_PROGRAM, args);
    code = run.code;
    return run.out;
  }
  // Every file of the folder with its bytes.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Files() const {
    // A directory iterator gives the names in no fixed order; the set sorts them, so two calls
    // over an unchanged folder return equal lists.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) names.insert(e.path().filename().string());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const std::string& name : names) files.emplace_back(name, ReadBytes(Path(name)));
    return files;
  }
};

TEST_F(DuplicatesCommandLineTest, ListsTheGroupsAndChangesNothing) {
  // Title order; record numbers against it, the last card marked.
  BuildDatabase(Path("d.MUS"), {{.titel = "Abbey Road", .record_number = 5, .herausgeber = "The Beatles"},
                                {.titel = "Blues", .record_number = 4, .herausgeber = "x"},
                                {.titel = "abbey road", .record_number = 3, .herausgeber = " the  beatles"},
                                {.titel = "\xC4rger", .record_number = 2, .herausgeber = "\xD6"},
                                {.titel = "\xE4rger", .record_number = 1, .herausgeber = "\xF6"},
                                {.titel = "\xE4rger", .record_number = 0, .marked = 1, .herausgeber = "\xF6 "}});
  // Compared whole after the run, so a file that the program adds, removes or rewrites fails the
  // test.
  const auto before = Files();
  int code = -1;
  // The leading number is the position in title order counted from 1, not the record number:
  // position 2 with record 3 prints as 3. Texts that differ only in case or spacing share a group
  // but are printed as stored, in UTF-8. The first card of a group is no duplicate, so groups of 2
  // and 3 cards give 1 + 2 = 3.
  EXPECT_EQ(Run({"doppelte", "d.MUS"}, code),
            "1\tAbbey Road\tThe Beatles\n"
            "3\tabbey road\t the  beatles\n"
            "\n"
            "4\t\u00c4rger\t\u00d6\n"
            "5\t\u00e4rger\t\u00f6\n"
            "6\t\u00e4rger\t\u00f6 \n"
            "\n"
            "2 Gruppen, 3 doppelte Karten.\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Files(), before);

  // The same title with another Herausgeber makes no group, and finding none still exits with 0.
  BuildDatabase(Path("e.MUS"), {{.titel = "Adagio", .record_number = 0, .herausgeber = "A"},
                                {.titel = "Adagio", .record_number = 1, .herausgeber = "B"}});
  EXPECT_EQ(Run({"doppelte", "e.MUS"}, code), "Keine doppelten Karten gefunden.\n");
  EXPECT_EQ(code, 0);

  const std::string help = Run({"--help"}, code);
  EXPECT_NE(help.find("\n  doppelte DATEI.MUS "), std::string::npos) << help;
  // An extra argument after the file and a file that does not exist both end with exit code 2.
  Run({"doppelte", "d.MUS", "--csv"}, code);
  EXPECT_EQ(code, 2);
  Run({"doppelte", "fehlt.MUS"}, code);
  EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace musik
