// The program run as a process with a command: exit codes and output, without a display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_writer.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;
using testing::ReadFileText;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string ReadAllFrom(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// Runs the program with the arguments, with no display and no platform set.
Outcome RunProgram(const std::vector<std::string>& args) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    std::vector<char*> argv = {const_cast<char*>(MUSIK_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(MUSIK_PROGRAM, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome o;
  // Standard error is small; read it after standard output.
  o.out = ReadAllFrom(out[0]);
  o.err = ReadAllFrom(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

class CommandLineTest : public testing::TempDirTest {
 protected:
  CardDatabase Build() {
    return testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0, .marked = 1},
                                                     {.titel = "Blues", .record_number = 2},
                                                     {.titel = "Zugabe", .record_number = 1}});
  }
};

TEST_F(CommandLineTest, WrongCallsEndWithCodeTwoAndAGermanMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"-x"}, "unbekannte Option"},
      {{"check"}, "check braucht DATEI.MUS"},
      {{"sortieren", "jazz.MUS"}, "unbekannter Befehl sortieren"},
      {{"check", "jazz.txt"}, "endet auf .MUS"},
      {{"export", "jazz.MUS"}, "export braucht -o AUSGABE"},
      {{"export", "jazz.MUS", "-o", "a.asc", "--trenner", "strich"}, "--trenner ist tab, komma oder semikolon"},
      {{"check", "jazz.MUS", "--vorschau"}, "die Option vorschau geh\u00f6rt nicht zu check"},
      {{"info", "fehlt.MUS"}, "fehlt.MUS: Datei nicht gefunden"},
      // The window without a window system: a German message instead of Qt's abort.
      {{}, "Kein Bildschirm gefunden"},
      {{"jazz.MUS"}, "Kein Bildschirm gefunden"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunProgram(c.args);
    EXPECT_EQ(o.code, 2) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(CommandLineTest, HelpAndVersionNeedNoDisplay) {
  for (const char* option : {"--help", "-h"}) {
    const Outcome help = RunProgram({option});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("Aufruf: musik [DATEI.MUS]\n", 0), 0u) << help.out << help.err;
  }
  const Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "musik (Klangora Musik f\u00fcr Windows) 2.0\n");
}

TEST_F(CommandLineTest, CheckRepairAndInfoReportThroughTheirExitCodes) {
  const CardDatabase db = Build();
  EXPECT_EQ(RunProgram({"check", db.mus}).out, "ok\n");
  std::vector<uint8_t> idx = ReadBytes(db.idx);
  PutInt32(idx.data() + 2 * 55 + 51, 0);  // position 2 names record 0 again
  testing::WriteBytes(db.idx, idx);

  const Outcome found = RunProgram({"check", db.mus});
  EXPECT_EQ(found.code, 1);
  EXPECT_EQ(found.out, db.idx + ", Position 2: Satznummer 0 steht schon an Position 0 \u2013 Reparatur entfernt den Eintrag\n");
  {
    DatabaseLock other(db);  // another copy of the program has it open
    const Outcome refused = RunProgram({"repair", db.mus});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(kDatabaseBusyNotice), std::string::npos) << refused.err;
  }
  const Outcome repaired = RunProgram({"repair", db.mus});
  EXPECT_EQ(repaired.code, 0) << repaired.err;
  EXPECT_NE(repaired.out.find("LastIndex auf 1 gesetzt"), std::string::npos) << repaired.out;
  EXPECT_EQ(RunProgram({"check", db.mus}).code, 0);
  EXPECT_EQ(RunProgram({"repair", db.mus}).out, "ok, nichts zu reparieren\n");

  const Outcome info = RunProgram({"info", db.mus});
  EXPECT_EQ(info.code, 0);
  EXPECT_EQ(info.out, "Datei: " + db.mus + "\nKarten: 2\nMarkierte Karten: 1\nUnerreichbare S\u00e4tze: 1\n"
                      "Gr\u00f6\u00dfe .MUS: 1164 Bytes\nGr\u00f6\u00dfe .IDX: 110 Bytes\nGr\u00f6\u00dfe .TAG: 4 Bytes\n"
                      "Gr\u00f6\u00dfe .DAT: 17406 Bytes\n");
}

// Repair writes the database as the window does: it settles the safety copy's leftovers first,
// and a lock it cannot take refuses with the lock's own notice.
TEST_F(CommandLineTest, RepairSettlesTheSafetyCopyAndNamesALockItCannotTake) {
  const CardDatabase db = Build();
  testing::WriteBytes(Path("sicher.mu$.~Ab12Cd"), {1, 2, 3});
  EXPECT_EQ(RunProgram({"repair", db.mus}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("sicher.mu$.~Ab12Cd")));
  std::filesystem::create_directory(db.idx + ".~lock");
  const Outcome refused = RunProgram({"repair", db.mus});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "musik: " + db.mus + ": " + LockRefusedNotice(db.idx + ".~lock") + "\n");
}

// The export is the dialog's file byte for byte; the import preview writes nothing.
TEST_F(CommandLineTest, ExportWritesTheDialogsFileAndThePreviewWritesNothing) {
  const CardDatabase db = Build();
  ExportDatabase(db, Path("dialog.asc"), {';', true});
  const Outcome exported = RunProgram({"export", db.mus, "--trenner", "semikolon", "--anfuehrungszeichen", "-o", Path("a.asc")});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(ReadBytes(Path("a.asc")), ReadBytes(Path("dialog.asc")));

  const Outcome preview = RunProgram({"import", Path("a.asc"), db.mus, "--vorschau"});
  EXPECT_EQ(preview.code, 0) << preview.err;
  EXPECT_EQ(preview.out, "doppelt: Zeile 2: Adagio | \ndoppelt: Zeile 3: Blues | \ndoppelt: Zeile 4: Zugabe | \n"
                         "3 Karten k\u00e4men hinzu, davon 3 doppelt; nichts geschrieben.\n");
  const Outcome fresh = RunProgram({"import", Path("a.asc"), Path("neu.MUS"), "--vorschau"});
  EXPECT_EQ(fresh.code, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("neu.MUS")));
  EXPECT_FALSE(std::filesystem::exists(Path("neu.IDX")));

  const Outcome imported = RunProgram({"import", Path("a.asc"), Path("neu.MUS")});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "3 Karten hinzugef\u00fcgt.\n");
  EXPECT_EQ(RunProgram({"check", Path("neu.MUS")}).out, "ok\n");

  testing::WriteFileText(Path("fremd.csv"), "Name,Telefon\nOtto,123\n");
  const Outcome unknown = RunProgram({"import", Path("fremd.csv"), db.mus});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("Unbekanntes Format"), std::string::npos) << unknown.err;
}

TEST_F(CommandLineTest, TheUtf8ExportHasUtf8TextAndLineFeeds) {
  const CardDatabase db = testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "\xC4rger", .herausgeber = "S\xFC\xDF"}});
  const Outcome exported = RunProgram({"export", db.mus, "--utf8", "-o", Path("a.txt")});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(ReadFileText(Path("a.txt")),
            "Titel\tHerausgeber\tKlassifizierung\tBew\tJahr\tArt\tPreis\tDauer\n\u00c4rger\tS\u00fc\u00df\t\t\t\t\t\t\n");
}

// A write-protected export target is kept and named in the message.
TEST_F(CommandLineTest, AWriteProtectedTargetIsKeptAndNamed) {
  const CardDatabase db = testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Blues"}});
  testing::WriteFileText(Path("alt.asc"), "alt");
  std::filesystem::permissions(Path("alt.asc"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
  const Outcome o = RunProgram({"export", db.mus, "-o", Path("alt.asc")});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err, "musik: " + Path("alt.asc") + ": Dateizugriff verweigert\n");
  EXPECT_EQ(ReadFileText(Path("alt.asc")), "alt");
}

// A damaged journal: the check names it, the repair refuses with the notice, and both keep it.
TEST_F(CommandLineTest, ADamagedJournalIsNamedAndKept) {
  const CardDatabase db = Build();
  const std::vector<uint8_t> journal = {'K', 'M', 'J', '1', 0, 0, 0, 0};
  testing::WriteBytes(JournalPath(db), journal);
  const Outcome checked = RunProgram({"check", db.mus});
  EXPECT_EQ(checked.code, 1);
  EXPECT_EQ(checked.out, JournalPath(db) + ": Journal besch\u00e4digt \u2013 Reparatur nicht m\u00f6glich, die Datenbank "
                                           "wird nicht ge\u00f6ffnet, damit keine Karte verloren geht\n");
  const Outcome repaired = RunProgram({"repair", db.mus});
  EXPECT_EQ(repaired.code, 1);
  EXPECT_EQ(repaired.err, "musik: Das \u00c4nderungsprotokoll \u201e" + JournalPath(db) +
                              "\u201c ist besch\u00e4digt. Die Datenbank wird nicht ge\u00f6ffnet, damit keine Karte "
                              "verloren geht. Mit \u201emusik repair --protokoll-beiseite " +
                              RealPath(db.mus) +
                              "\u201c l\u00e4sst sich die Datenbank ohne das Protokoll \u00f6ffnen; eine Kopie bleibt "
                              "erhalten.\n");
  EXPECT_EQ(ReadBytes(JournalPath(db)), journal);
  // Set aside: the journal and the four files are copied into a folder beside them, the journal
  // goes, and the database is checked as its four files are.
  const std::vector<std::vector<uint8_t>> files = {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag),
                                                   ReadBytes(db.dat)};
  const Outcome aside = RunProgram({"repair", "--protokoll-beiseite", db.mus});
  EXPECT_EQ(aside.code, 0) << aside.err;
  EXPECT_FALSE(std::filesystem::exists(JournalPath(db)));
  std::vector<std::filesystem::path> folders;
  for (const auto& e : std::filesystem::directory_iterator(dir())) {
    if (e.path().filename().string().rfind("jazz.beiseite-", 0) == 0) folders.push_back(e.path());
  }
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].filename().string().size(), std::string("jazz.beiseite-2027-01-04-123456").size());
  EXPECT_EQ(aside.out, JournalPath(db) + ": \u00c4nderungsprotokoll beiseitegelegt, die vier Dateien und das "
                                         "Protokoll liegen in \u201e" + folders[0].string() + "\u201c\n");
  EXPECT_EQ(ReadBytes((folders[0] / "jazz.IDX.~journal").string()), journal);
  const std::vector<std::vector<uint8_t>> kept = {
      ReadBytes((folders[0] / "jazz.MUS").string()), ReadBytes((folders[0] / "jazz.IDX").string()),
      ReadBytes((folders[0] / "jazz.TAG").string()), ReadBytes((folders[0] / "jazz.DAT").string())};
  EXPECT_EQ(kept, files);
  EXPECT_EQ(RunProgram({"check", db.mus}).out, "ok\n");
}

}  // namespace
}  // namespace musik
