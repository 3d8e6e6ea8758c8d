// The program run as a process with a command: exit codes and output, without a display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "export/export_writer.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;
using testing::ReadFileText;

using Outcome = testing::ProgramRun;
using Setting = testing::ProgramSetting;

// Runs the program with the arguments, with no display and no platform set.
Outcome RunProgram(const std::vector<std::string>& args, const Setting& setting = {}) {
  return testing::RunProgram(MUSIK_PROGRAM, args, setting);
}

// The records of an RFC 4180 text: fields split at the separator outside quotes, a quote in
// quotes written twice; a line break in quotes belongs to the field.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, char separator) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  bool field_started = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"' && !field_started) {
      quoted = true;
      field_started = true;
    } else if (c == separator) {
      record.push_back(std::exchange(field, {}));
      field_started = false;
    } else if (c == '\n') {
      record.push_back(std::exchange(field, {}));
      records.push_back(std::exchange(record, {}));
      field_started = false;
    } else {
      field += c;
      field_started = true;
    }
  }
  return records;
}

class CommandLineTest : public testing::TempDirTest {
 protected:
  // The cards stand in key order while their record numbers run 0, 2, 1, so a mix-up of index
  // position and record number shows. Tests below rely on this layout and on Adagio being the one
  // marked card.
  CardDatabase Build() {
    return testing::BuildDatabase(Path("jazz.MUS"), {{.titel = "Adagio", .record_number = 0, .marked = 1},
                                                     {.titel = "Blues", .record_number = 2},
                                                     {.titel = "Zugabe", .record_number = 1}});
  }
};

TEST_F(CommandLineTest, WrongCallsEndWithCodeTwoAndAGermanMessage) {
  // Each message is only a part of the expected error text, so the wording around it may change
  // without breaking the test.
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
  // Every wrong call must leave standard output empty, so a script reading it gets no error text
  // mixed in. The empty argument list has no first element, hence the guard in the failure label.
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
  // "help" as a command shows the help instead of opening the window on "help.MUS".
  const Outcome command = RunProgram({"help"});
  EXPECT_EQ(command.code, 0) << command.err;
  EXPECT_EQ(command.out.rfind("Aufruf: musik [DATEI.MUS]\n", 0), 0u) << command.out << command.err;
  const Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out,
            "musik 2.0 (Klangora Musik)\nLizenz: propriet\u00e4r. Copyright \u00a9 Orvalis. Alle Rechte vorbehalten.\n");
}

// A single name that is not a database's is refused with its name, before any window or lock
// file is made.
TEST_F(CommandLineTest, TheWindowRefusesANameThatIsNotADatabase) {
  testing::WriteFileText(Path("notizen.txt"), "Einkauf\n");
  const Outcome o = RunProgram({Path("notizen.txt")});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(Path("notizen.txt")), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("Kein Bildschirm"), std::string::npos) << o.err;
  for (const auto& e : std::filesystem::directory_iterator(dir())) {
    EXPECT_EQ(e.path().filename().string(), "notizen.txt");
  }
}

// One database goes through its states in order: intact, damaged, locked, repaired. Each step
// needs the files the step before left behind, so the steps cannot be reordered.
TEST_F(CommandLineTest, CheckRepairAndInfoReportThroughTheirExitCodes) {
  const CardDatabase db = Build();
  EXPECT_EQ(RunProgram({"check", db.mus}).out, "ok\n");
  std::vector<uint8_t> idx = ReadBytes(db.idx);
  // An index entry is 55 bytes with its record number at byte 51, so position 2 is patched at 2 *
  // 55 + 51 = 161, the last four bytes of the 165-byte file. It held record 1, which no entry
  // names from now on.
  PutInt32(idx.data() + 2 * 55 + 51, 0);  // position 2 names record 0 again
  testing::WriteBytes(db.idx, idx);

  const Outcome found = RunProgram({"check", db.mus});
  EXPECT_EQ(found.code, 1);
  EXPECT_EQ(found.out, db.idx + ", Position 2: Satznummer 0 steht schon an Position 0 \u2013 Reparatur entfernt den Eintrag\n");
  {
    // The lock lives only to the end of this block; the repair that follows needs it released.
    DatabaseLock other(db);  // another copy of the program has it open
    const Outcome refused = RunProgram({"repair", db.mus});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(kDatabaseBusyNotice), std::string::npos) << refused.err;
  }
  const Outcome repaired = RunProgram({"repair", db.mus});
  EXPECT_EQ(repaired.code, 0) << repaired.err;
  // Dropping the duplicate leaves entries at positions 0 and 1, so the last index falls from 2 to
  // 1.
  EXPECT_NE(repaired.out.find("LastIndex auf 1 gesetzt"), std::string::npos) << repaired.out;
  EXPECT_EQ(RunProgram({"check", db.mus}).code, 0);
  EXPECT_EQ(RunProgram({"repair", db.mus}).out, "ok, nichts zu reparieren\n");

  const Outcome info = RunProgram({"info", db.mus});
  EXPECT_EQ(info.code, 0);
  // Record 1 lost its entry but not its data, so the .MUS still has 3 * 388 = 1164 bytes and the
  // .DAT 3 * 5802 = 17406, while the index shrank to 2 * 55 = 110. That record is the unreachable
  // one.
  EXPECT_EQ(info.out, "Datei: " + db.mus + "\nKarten: 2\nMarkierte Karten: 1\nUnerreichbare S\u00e4tze: 1\n"
                      "Gr\u00f6\u00dfe .MUS: 1164 Bytes\nGr\u00f6\u00dfe .IDX: 110 Bytes\nGr\u00f6\u00dfe .TAG: 4 Bytes\n"
                      "Gr\u00f6\u00dfe .DAT: 17406 Bytes\n");
}

// Repair writes the database as the window does: it settles the safety copy's leftovers first,
// and a lock it cannot take refuses with the lock's own notice.
TEST_F(CommandLineTest, RepairSettlesTheSafetyCopyAndNamesALockItCannotTake) {
  const CardDatabase db = Build();
  // The database itself is intact here, so the leftover must go even when there is nothing to
  // repair.
  testing::WriteBytes(Path("sicher.mu$.~Ab12Cd"), {1, 2, 3});
  EXPECT_EQ(RunProgram({"repair", db.mus}).code, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("sicher.mu$.~Ab12Cd")));
  // A directory in the lock file's place makes the lock impossible to take, although nobody holds
  // it. That ends with code 2, unlike a database in use, which ends with code 1.
  std::filesystem::create_directory(db.idx + ".~lock");
  const Outcome refused = RunProgram({"repair", db.mus});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "musik: " + db.mus + ": " + LockRefusedNotice(db.idx + ".~lock") + "\n");
}

// The export is the dialog's file byte for byte; the import preview writes nothing.
TEST_F(CommandLineTest, ExportWritesTheDialogsFileAndThePreviewWritesNothing) {
  const CardDatabase db = Build();
  // Called directly in the test process, with the same separator and quoting that the command
  // below asks for through its options, this gives the file to compare with.
  ExportDatabase(db, Path("dialog.asc"), {';', true});
  const Outcome exported = RunProgram({"export", db.mus, "--trenner", "semikolon", "--anfuehrungszeichen", "-o", Path("a.asc")});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(ReadBytes(Path("a.asc")), ReadBytes(Path("dialog.asc")));

  const Outcome preview = RunProgram({"import", Path("a.asc"), db.mus, "--vorschau"});
  EXPECT_EQ(preview.code, 0) << preview.err;
  EXPECT_EQ(preview.out, "doppelt: Zeile 2: Adagio | \ndoppelt: Zeile 3: Blues | \ndoppelt: Zeile 4: Zugabe | \n"
                         "3 Karten k\u00e4men hinzu, davon 3 doppelt; nichts geschrieben.\n");
  // A preview may name a database that does not exist yet; it must succeed without creating it.
  // The real import further down then creates the same one.
  const Outcome fresh = RunProgram({"import", Path("a.asc"), Path("neu.MUS"), "--vorschau"});
  EXPECT_EQ(fresh.code, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("neu.MUS")));
  EXPECT_FALSE(std::filesystem::exists(Path("neu.IDX")));

  const Outcome imported = RunProgram({"import", Path("a.asc"), Path("neu.MUS")});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "3 Karten hinzugef\u00fcgt.\n");
  EXPECT_EQ(RunProgram({"check", Path("neu.MUS")}).out, "ok\n");

  testing::WriteFileText(Path("fremd.csv"), "Name,Telefon\nOtto,123\n");
  // The headings of this file are not ones the import knows, so it is refused with code 1 rather
  // than read as cards.
  const Outcome unknown = RunProgram({"import", Path("fremd.csv"), db.mus});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("Unbekanntes Format"), std::string::npos) << unknown.err;
}

TEST_F(CommandLineTest, TheUtf8ExportHasUtf8TextAndLineFeeds) {
  // The card holds single-byte text: 0xC4, 0xFC and 0xDF stand for the umlauts and the sharp s. In
  // the export each becomes two bytes, 0xC4 turning into 0xC3 0x84. The six empty fields keep
  // their tabs, so the row has eight columns like the headings.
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
  // Without a further argument, permissions replaces the whole mode, so no write bit remains.
  std::filesystem::permissions(Path("alt.asc"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
  const Outcome o = RunProgram({"export", db.mus, "-o", Path("alt.asc")});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err, "musik: " + Path("alt.asc") + ": Dateizugriff verweigert\n");
  EXPECT_EQ(ReadFileText(Path("alt.asc")), "alt");
}

// "-o -" writes the export to standard output, through a real pipe; /dev/stdout into a file
// is written into that file where it stands, which keeps what was there before.
TEST_F(CommandLineTest, TheExportGoesToStandardOutput) {
  const CardDatabase db = Build();
  ExportDatabase(db, Path("dialog.asc"), {',', false});
  const std::string exported = ReadFileText(Path("dialog.asc"));
  const Outcome piped = RunProgram({"export", db.mus, "--trenner", "komma", "-o", "-"});
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out, exported);

  testing::WriteFileText(Path("sammel.txt"), "vorher\n");
  const int file = ::open(Path("sammel.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(file, 0);
  const Outcome into_file = RunProgram({"export", db.mus, "--trenner", "komma", "-o", "/dev/stdout"}, {.out_fd = file});
  ::close(file);
  EXPECT_EQ(into_file.code, 0) << into_file.err;
  EXPECT_EQ(ReadFileText(Path("sammel.txt")), "vorher\n" + exported);
}

// Errors name the file they are about: the output of an export, a missing file of the database,
// standard output.
TEST_F(CommandLineTest, ErrorsNameTheFileTheyAreAbout) {
  const CardDatabase db = Build();
  std::filesystem::create_directory(Path("ordner"));
  // A full disk: a device node like /dev/full of the test's own where it may make one, so that
  // a fault cannot replace the system's.
  std::string full_device = "/dev/full";
  if (::geteuid() == 0) {
    full_device = Path("voll");
    ASSERT_EQ(::mknod(full_device.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  }
  struct Case {
    std::vector<std::string> args;
    std::string message;
    Setting setting = {};
  };
  const std::vector<Case> cases = {
      {{"export", db.mus, "-o", Path("fehlt/liste.txt")}, Path("fehlt/liste.txt") + ": Datei nicht gefunden"},
      {{"export", db.mus, "-o", Path("ordner")}, Path("ordner") + ": Dateizugriff verweigert"},
      {{"export", db.mus, "-o", full_device}, full_device + ": Kapazit\u00e4t des Datentr\u00e4gers ersch\u00f6pft"},
      {{"export", db.mus, "--utf8", "-o", full_device}, full_device + ": Kapazit\u00e4t des Datentr\u00e4gers ersch\u00f6pft"},
      {{"export", db.mus, "-o", "-"}, "Standardausgabe: I/O-Fehler", {.closed_pipe = true}},
      {{"export", db.mus, "-o", db.idx}, db.idx + ": Dateizugriff verweigert"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunProgram(c.args, c.setting);
    EXPECT_EQ(o.code, 2) << c.args.back() << ": " << o.err;
    EXPECT_EQ(o.err.rfind("musik: " + c.message, 0), 0u) << o.err;
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path("ordner")));

  // A write to standard output that fails ends the command with code 2 and a message.
  EXPECT_TRUE(std::filesystem::is_character_file(full_device));
  const int full = ::open(full_device.c_str(), O_WRONLY);
  ASSERT_GE(full, 0);
  ExportDatabase(db, Path("a.asc"), {'\t', false});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", Path("a.asc"), db.mus, "--vorschau"}, {"info", db.mus}, {"--help"}}) {
    const Outcome o = RunProgram(args, {.out_fd = full});
    EXPECT_EQ(o.code, 2) << args[0];
    EXPECT_EQ(o.err, "musik: Standardausgabe: Kapazit\u00e4t des Datentr\u00e4gers ersch\u00f6pft\n") << args[0];
  }
  ::close(full);

  // A missing file of the database is named, not the card file.
  for (const std::string* missing : {&db.tag, &db.idx, &db.dat}) {
    const std::string aside = *missing + ".weg";
    std::filesystem::rename(*missing, aside);
    // The repair goes last: it may rebuild the missing file from the card file.
    for (const char* command : {"check", "info", "repair"}) {
      const Outcome o = RunProgram({command, db.mus});
      // A repair that rebuilds the missing file may succeed; one that fails names it.
      if (std::string(command) == "repair" && o.code == 0) continue;
      EXPECT_EQ(o.code, 2) << command << " " << *missing;
      EXPECT_EQ(o.err, "musik: " + *missing + ": Datei nicht gefunden\n") << command;
    }
    std::filesystem::rename(aside, *missing);
  }
}

// With --utf8 the export follows RFC 4180, so that other programs read eight fields on every
// line: quotes inside a quoted field are doubled, and a field holding the separator, a quote
// or a line break is quoted also without --anfuehrungszeichen.
TEST_F(CommandLineTest, TheUtf8ExportQuotesAsRfc4180) {
  const CardDatabase db = testing::BuildDatabase(
      Path("jazz.MUS"), {{.titel = "7\", Sin", .record_number = 0, .herausgeber = "\"gut\";B"},
                         {.titel = "Zeile\r\nzwei", .record_number = 1, .herausgeber = "Tab\there"}});
  const std::vector<std::vector<std::string>> expected = {
      {"Titel", "Herausgeber", "Klassifizierung", "Bew", "Jahr", "Art", "Preis", "Dauer"},
      {"7\", Sin", "\"gut\";B", "", "", "", "", "", ""},
      {"Zeile\nzwei", "Tab\there", "", "", "", "", "", ""},
  };
  struct Variant {
    std::vector<std::string> options;
    char separator;
  };
  const std::vector<Variant> variants = {{{"--trenner", "komma", "--anfuehrungszeichen"}, ','},
                                         {{"--trenner", "komma"}, ','},
                                         {{"--trenner", "semikolon"}, ';'},
                                         {{"--anfuehrungszeichen"}, '\t'},
                                         {{}, '\t'}};
  for (const Variant& v : variants) {
    std::vector<std::string> args = {"export", db.mus, "--utf8", "-o", Path("a.csv")};
    args.insert(args.end(), v.options.begin(), v.options.end());
    const Outcome o = RunProgram(args);
    EXPECT_EQ(o.code, 0) << o.err;
    const auto records = ReadCsv(ReadFileText(Path("a.csv")), v.separator);
    EXPECT_EQ(records, expected) << ReadFileText(Path("a.csv"));
    for (const auto& record : records) EXPECT_EQ(record.size(), 8u);
  }
  // Without --utf8 the export stays the dialog's, byte for byte.
  ExportDatabase(db, Path("dialog.asc"), {',', true});
  EXPECT_EQ(RunProgram({"export", db.mus, "--trenner", "komma", "--anfuehrungszeichen", "-o", Path("b.asc")}).code, 0);
  EXPECT_EQ(ReadBytes(Path("b.asc")), ReadBytes(Path("dialog.asc")));
}

// Check, repair and info of a .MUS of 1 TB (sparse) under a limit of 1 GB of address space:
// they read what the index names and report the rest. An index too large for the memory ends
// the command with "Nicht genug Speicher" and code 2, and the repair gives its lock back.
TEST_F(CommandLineTest, MemoryGoesWithTheIndexAndItsLackIsAMessage) {
  const CardDatabase db = Build();
  const auto huge = static_cast<std::uintmax_t>(int64_t{388} * 2'800'000'000);
  std::filesystem::resize_file(db.mus, huge);
  const Setting limited{.address_space = rlim_t{1} << 30};
  const std::string surplus = db.mus + ": " + std::to_string(huge - 3 * 388) + " Bytes hinter dem letzten Satz des Index, nicht gelesen\n";
  const Outcome checked = RunProgram({"check", db.mus}, limited);
  EXPECT_EQ(checked.code, 0) << checked.err;
  EXPECT_EQ(checked.out, "ok\nHinweis: " + surplus);
  const Outcome info = RunProgram({"info", db.mus}, limited);
  EXPECT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("Unerreichbare S\u00e4tze: 2799999997\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\u00dcberhang " + surplus), std::string::npos) << info.out;
  const Outcome repaired = RunProgram({"repair", db.mus}, limited);
  EXPECT_EQ(repaired.code, 0) << repaired.err;
  EXPECT_EQ(repaired.out, "ok, nichts zu reparieren\nHinweis: " + surplus);

  std::filesystem::resize_file(db.idx, huge);  // a LastIndex beyond the index: every entry is read
  testing::WriteBytes(db.tag, {0xFF, 0xFF, 0xFF, 0x7F});
  for (const char* command : {"check", "repair", "info"}) {
    const Outcome o = RunProgram({command, db.mus}, limited);
    EXPECT_EQ(o.code, 2) << command << ": " << o.err;
    EXPECT_NE(o.err.find("Nicht genug Speicher"), std::string::npos) << command << ": " << o.err;
    EXPECT_FALSE(std::filesystem::exists(db.idx + ".~lock")) << command;
  }
}

// A damaged journal: the check names it, the repair refuses with the notice, and both keep it.
TEST_F(CommandLineTest, ADamagedJournalIsNamedAndKept) {
  const CardDatabase db = Build();
  const std::vector<uint8_t> journal = {'K', 'M', 'J', '1', 0, 0, 0, 0};
  testing::WriteBytes(JournalPath(db), journal);
  const Outcome checked = RunProgram({"check", db.mus});
  EXPECT_EQ(checked.code, 1);
  EXPECT_EQ(checked.out, JournalPath(db) + ": Journal besch\u00e4digt \u2013 Reparatur nicht m\u00f6glich, die Datenbank "
                                           "wird nicht ge\u00f6ffnet, damit keine Karte verloren geht; musik repair "
                                           "--protokoll-beiseite legt das Journal beiseite\n");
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
