#include "app/command_line_ui.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>

#include "window/german_qt_texts_ui.h"
#include "window/text_ui.h"
#include "export/export_writer.h"
#include "maintenance/card_maintenance.h"
#include "search/duplicates_command_line_ui.h"
#include "statistics/statistics_command_line_ui.h"
#include "store/cp1252.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "tools/card_import.h"
#include "tools/import_command.h"
#include "tools/database_check.h"
#include "tools/database_repair.h"
#include "tools/utf8_export.h"

namespace {

constexpr char kVersionLine[] = "musik 2.0 (Klangora Musik)";
// The licence the program states (its about box and its AppStream metainfo).
constexpr char kLicenceLine[] = "Lizenz: proprietär. Copyright © Orvalis. Alle Rechte vorbehalten.";
// How messages name standard output, written to with "-o -".
constexpr char kStandardOutput[] = "Standardausgabe";
constexpr char kOutOfMemory[] = "Nicht genug Speicher";

constexpr char kHelp[] =
    "Aufruf: musik [DATEI.MUS]\n"
    "  oder: musik BEFEHL ARGUMENTE [OPTIONEN]\n"
    "\n"
    "Ohne Befehl öffnet musik das Fenster; mit DATEI.MUS steht dort diese Kartei an ihrer\n"
    "ersten Karte statt der zuletzt benutzten.\n"
    "\n"
    "Befehle (ohne Fenster):\n"
    "  info DATEI.MUS            Pfad, Karten, markierte Karten, unerreichbare Sätze und\n"
    "                            die Größen der vier Dateien\n"
    "  check DATEI.MUS           prüft die Kartei, ohne etwas zu ändern: eine Zeile je\n"
    "                            Problem, \"ok\" wenn sie in Ordnung ist; was in .MUS und\n"
    "                            .DAT hinter dem letzten Satz des Index liegt, wird nicht\n"
    "                            gelesen, nur als Hinweis genannt\n"
    "  repair DATEI.MUS [--protokoll-beiseite]\n"
    "                            behebt, was check findet; der alte Index und der alte\n"
    "                            LastIndex bleiben als DATEI.IDX.bak und DATEI.TAG.bak.\n"
    "                            Mit --protokoll-beiseite kommen die vier Dateien und das\n"
    "                            Änderungsprotokoll zuerst als Kopie in einen Ordner\n"
    "                            DATEI.beiseite-JJJJ-MM-TT-hhmmss daneben, und die Kartei\n"
    "                            wird ohne das Protokoll geprüft und behoben\n"
    "  export DATEI.MUS -o AUSGABE [--trenner tab|komma|semikolon]\n"
    "                            [--anfuehrungszeichen] [--utf8]\n"
    "                            schreibt die Exportdatei des Dialogs (-o - auf die\n"
    "                            Standardausgabe); mit --utf8 in UTF-8 mit LF als\n"
    "                            Zeilenende und Anführungszeichen nach RFC 4180 für\n"
    "                            andere Programme\n"
    "  import EINGABE DATEI.MUS [--vorschau] [--ohne-doppelte] [--spalten NAMEN]\n"
    "                            fügt jede Zeile einer Textdatei als neue Karte ein; legt\n"
    "                            die Kartei an, wenn es sie nicht gibt. EINGABE \"-\" liest\n"
    "                            die Standardeingabe. Das Format zeigt die Kopfzeile:\n"
    "                              der eigene Export: Titel,Herausgeber,Klassifizierung,\n"
    "                                Bew,Jahr,Art,Preis,Dauer (TAB, Komma oder Semikolon)\n"
    "                              der Sammlungsexport der Online-Plattendatenbank:\n"
    "                                Catalog#,Artist,Title,...\n"
    "                              die CSV-Datei des Sammlungsverwalters:\n"
    "                                Album,Medium,Artist,... oder Album,Medium,Künstler,...\n"
    "                            UTF-8, UTF-16 oder Windows-1252. Doppelt ist eine Karte mit\n"
    "                            gleichem Titel und Herausgeber (Groß-/Kleinschreibung und\n"
    "                            Leerzeichen zählen nicht) oder gleicher release_id.\n"
    "                            --vorschau zeigt nur, was hinzukäme (Doppelte markiert);\n"
    "                            --ohne-doppelte lässt die Doppelten aus. Eine Datei mit\n"
    "                            eigenen Spalten liest --spalten \"Titel,Herausgeber,-,Jahr\"\n"
    "                            (je Spalte der Kopfzeile ein Feld: Titel, Herausgeber,\n"
    "                            Klassifizierung, Bewertung, Jahr, Art, Preis, Gesamtdauer,\n"
    "                            Bemerkung, Titelverzeichnis oder - für nicht übernehmen).\n"
    "                            Warnungen stehen auf der Standardfehlerausgabe\n"
    "  statistik DATEI.MUS [--csv]\n"
    "                            Karten, Titel, Spielzeit, Preise und die Karten nach Art,\n"
    "                            Klassifizierung, Bewertung, Jahrzehnt und Herausgeber; mit\n"
    "                            --csv als Zeilen \"Abschnitt;Bezeichnung;Wert\"\n"
    "  doppelte DATEI.MUS        listet die Karten mit gleichem Titel und Herausgeber\n"
    "                            (wie beim Import verglichen), je Gruppe eine Zeile je\n"
    "                            Karte: Position, Titel, Herausgeber (durch TAB getrennt);\n"
    "                            ändert nichts\n"
    "\n"
    "Optionen:\n"
    "  -h, --help                zeigt diese Hilfe (ebenso musik help)\n"
    "  --version                 zeigt die Version\n"
    "  --desktop                 für den Start vom Startmenü: das Fenster arbeitet im\n"
    "                            Ordner $XDG_CONFIG_HOME/klangora-musik (ohne die\n"
    "                            Variable ~/.config/klangora-musik) statt im aktuellen\n"
    "\n"
    "Rückgabewert: 0 Erfolg, 1 Probleme gefunden oder abgelehnt, 2 falscher Aufruf oder\n"
    "Ein-/Ausgabefehler.\n";

const QStringList kCommands = {"info", "check", "repair", "export", "import", "statistik", "doppelte"};

// Every write to standard output is checked: a full disk or a closed pipe behind it ends the
// command with the error, as a file would.
bool output_failed = false;

void PrintText(const std::string& utf8) {
  errno = 0;
  if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) != utf8.size()) {
    output_failed = true;
    musik::ThrowErrno(errno ? errno : EIO, kStandardOutput);
  }
}

void Print(const std::string& utf8) { PrintText(utf8 + "\n"); }

void PrintError(const std::string& utf8) {
  const std::string line = "musik: " + utf8 + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Returns the exit code so that a caller can report and leave in one statement.
int UsageError(const std::string& utf8) {
  PrintError(utf8);
  PrintError("Hilfe mit musik --help");
  return kExitUsage;
}

// toStdString gives UTF-8, the encoding Print and PrintError pass on.
std::string Text(const QString& s) { return s.toStdString(); }

// A database named on the command line: the .MUS path as given, which must end in ".MUS"
// (in any case), since the other three paths replace its last three letters.
std::optional<musik::CardDatabase> DatabaseArgument(const QString& argument) {
  if (!argument.endsWith(QStringLiteral(".MUS"), Qt::CaseInsensitive)) return std::nullopt;
  return musik::DatabasePathsFor(PathFromQString(argument));
}

// The bytes of the .MUS and .DAT that the index names no record in: not read, reported.
void PrintSurplus(const musik::CardDatabase& db, const musik::Surplus& surplus, const std::string& start) {
  const std::pair<const std::string*, int64_t> files[] = {{&db.mus, surplus.cards}, {&db.dat, surplus.tracks}};
  for (const auto& [path, bytes] : files) {
    if (bytes > 0) Print(start + *path + ": " + std::to_string(bytes) + " Bytes hinter dem letzten Satz des Index, nicht gelesen");
  }
}

int Info(const musik::CardDatabase& db) {
  const musik::DatabaseInfo info = musik::ReadDatabaseInfo(db);
  Print("Datei: " + std::filesystem::absolute(db.mus).string());
  Print("Karten: " + std::to_string(info.cards));
  Print("Markierte Karten: " + std::to_string(info.marked));
  Print("Unerreichbare Sätze: " + std::to_string(info.unreachable_records));
  const char* const names[4] = {".MUS", ".IDX", ".TAG", ".DAT"};
  for (int i = 0; i < 4; ++i) Print(std::string("Größe ") + names[i] + ": " + std::to_string(info.sizes[i]) + " Bytes");
  PrintSurplus(db, info.surplus, "Überhang ");
  return kExitOk;
}

int Check(const musik::CardDatabase& db) {
  const musik::Diagnosis diagnosis = musik::DiagnoseDatabase(db);
  if (diagnosis.problems.empty()) Print("ok");
  for (const musik::DatabaseProblem& p : diagnosis.problems) Print(musik::ProblemLine(p));
  PrintSurplus(db, diagnosis.surplus, "Hinweis: ");
  return diagnosis.problems.empty() ? kExitOk : kExitProblems;
}

// With --protokoll-beiseite the journal is set aside first (its copy in a folder beside the
// database), then the four files are repaired as they are.
int Repair(const musik::CardDatabase& db, bool journal_aside) {
  const std::string aside = journal_aside ? musik::SetJournalAside(db) : std::string();
  if (!aside.empty()) Print(aside);
  const std::vector<std::string> done = musik::RepairDatabase(db);
  if (done.empty() && aside.empty()) Print("ok, nichts zu reparieren");
  for (const std::string& line : done) Print(line);
  PrintSurplus(db, musik::MeasureSurplus(db), "Hinweis: ");
  return kExitOk;
}

// The output of an export as messages name it.
std::string OutputName(const QString& argument) {
  return argument == QStringLiteral("-") ? kStandardOutput : PathFromQString(argument);
}

// Whether an error is about the file `path`: the file by the name given or by its real one (a
// link followed), or a temporary file beside it.
bool IsAbout(const musik::IoError& e, const std::string& path) {
  const auto names = [&](const std::string& p) { return e.path() == p || e.path().rfind(p + musik::kTempMarker, 0) == 0; };
  if (e.path().empty()) return false;
  if (names(path)) return true;
  try {
    return names(musik::RealPath(path));
  } catch (const musik::IoError&) {
    return false;
  }
}

int Export(const musik::CardDatabase& db, const QCommandLineParser& parser) {
  if (!parser.isSet(QStringLiteral("o"))) return UsageError("export braucht -o AUSGABE");
  const std::map<QString, char> separators = {{"tab", '\t'}, {"komma", ','}, {"semikolon", ';'}};
  musik::ExportFormat format;
  if (parser.isSet(QStringLiteral("trenner"))) {
    const auto it = separators.find(parser.value(QStringLiteral("trenner")));
    if (it == separators.end()) return UsageError("--trenner ist tab, komma oder semikolon");
    format.separator = it->second;
  }
  format.quoted = parser.isSet(QStringLiteral("anfuehrungszeichen"));
  const QString output = parser.value(QStringLiteral("o"));
  // "-" is standard output, which is written into as it stands, never replaced.
  const std::string target = output == QStringLiteral("-") ? "/dev/stdout" : PathFromQString(output);
  // Errors about the output name the output, not the database (the export opens its output
  // before it reads the database).
  try {
    std::fflush(stdout);
    if (parser.isSet(QStringLiteral("utf8"))) {
      musik::ExportDatabaseAsUtf8(db, target, format);
    } else {
      musik::ExportDatabase(db, target, format);
    }
  } catch (const musik::IoError& e) {
    if (!IsAbout(e, target)) throw;
    PrintError(OutputName(output) + ": " + e.what());
    return kExitUsage;
  }
  return kExitOk;
}

int Import(const QString& input, const musik::CardDatabase& db, const QCommandLineParser& parser) {
  const musik::ImportRequest request{.input = PathFromQString(input),
                                     .db = db,
                                     .preview = parser.isSet(QStringLiteral("vorschau")),
                                     .skip_duplicates = parser.isSet(QStringLiteral("ohne-doppelte")),
                                     .columns = parser.isSet(QStringLiteral("spalten"))
                                                    ? std::optional(parser.value(QStringLiteral("spalten")).toStdString())
                                                    : std::nullopt};
  const auto warn = [](const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  };
  return musik::RunImport(request, {.print = Print, .warn = warn, .fail = PrintError});
}

// The commands that only read a database (info, export, doppelte, an import's preview) see it settled,
// as the window's open shows it: an interrupted change is undone first (SettleForReading).
void SettleBeforeReading(const QString& command, const QCommandLineParser& parser, const musik::CardDatabase& db) {
  const bool preview = command == QStringLiteral("import") && parser.isSet(QStringLiteral("vorschau"));
  if (command == QStringLiteral("info") || command == QStringLiteral("export") || command == QStringLiteral("doppelte") ||
      preview) {
    musik::SettleForReading(db);
  }
}

// The file an error of a command on the database `db` is about, as the user named it: the one
// the failing call named (a file of the database by the name given on the command line, also
// for its temporary files), else the database.
std::string FileOfError(const musik::IoError& e, const musik::CardDatabase& db, const std::string& database) {
  if (e.path().empty()) return database;
  if (e.path() == kStandardOutput) return e.path();
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) {
    if (IsAbout(e, *path)) return *path;
  }
  return e.path();
}

// The options each command takes besides --help.
const std::map<QString, QSet<QString>> kCommandOptions = {
    {"info", {}},
    {"check", {}},
    {"repair", {"protokoll-beiseite"}},
    {"export", {"o", "trenner", "anfuehrungszeichen", "utf8"}},
    {"import", {"vorschau", "ohne-doppelte", "spalten"}},
    {"statistik", {"csv"}},
    {"doppelte", {}},
};

int RunCommand(const QCommandLineParser& parser) {
  const QStringList positional = parser.positionalArguments();
  const bool help = parser.isSet(QStringLiteral("help"));
  if (positional.isEmpty()) {
    if (help) {
      PrintText(kHelp);
      return kExitOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
      Print(kVersionLine);
      Print(kLicenceLine);
      return kExitOk;
    }
    return UsageError("kein Befehl angegeben");
  }
  const QString command = positional.front();
  // A single name that is neither a command nor a database is not opened in the window.
  if (positional.size() == 1 && !kCommands.contains(command) && command != QStringLiteral("help") &&
      parser.optionNames().isEmpty()) {
    return UsageError("der Name einer Kartei endet auf .MUS: " + Text(command));
  }
  if (!kCommands.contains(command) && command != QStringLiteral("help")) {
    return UsageError("unbekannter Befehl " + Text(command));
  }
  if (help || command == QStringLiteral("help")) {
    PrintText(kHelp);
    return kExitOk;
  }
  for (const QString& name : parser.optionNames()) {
    if (!kCommandOptions.at(command).contains(name)) {
      return UsageError("die Option " + Text(name) + " gehört nicht zu " + Text(command));
    }
  }
  const int wanted = command == QStringLiteral("import") ? 3 : 2;
  if (positional.size() != wanted) {
    return UsageError(Text(command) + (wanted == 3 ? " braucht EINGABE und DATEI.MUS" : " braucht DATEI.MUS"));
  }
  const QString database_argument = positional.back();
  const std::optional<musik::CardDatabase> db = DatabaseArgument(database_argument);
  if (!db) return UsageError("der Name einer Kartei endet auf .MUS: " + Text(database_argument));
  try {
    SettleBeforeReading(command, parser, *db);
    if (command == QStringLiteral("info")) return Info(*db);
    if (command == QStringLiteral("check")) return Check(*db);
    if (command == QStringLiteral("statistik")) return RunStatisticsCommand(*db, parser.isSet(QStringLiteral("csv")));
    if (command == QStringLiteral("doppelte")) return RunDuplicatesCommand(*db);
    // The commands that write a database settle the safety copy as the window's open does.
    if (command == QStringLiteral("repair") || command == QStringLiteral("import")) musik::SettleSafetyFiles();
    if (command == QStringLiteral("repair")) return Repair(*db, parser.isSet(QStringLiteral("protokoll-beiseite")));
    if (command == QStringLiteral("export")) return Export(*db, parser);
    return Import(positional[1], *db, parser);
  } catch (const musik::DatabaseBusy&) {
    PrintError(Text(database_argument) + ": " + musik::kDatabaseBusyNotice);
    return kExitProblems;
  } catch (const musik::DamagedJournal& e) {
    PrintError(e.what());  // it names the journal
    return kExitProblems;
  } catch (const musik::ImportError& e) {
    PrintError(Text(positional[1]) + ": " + e.what());
    return kExitProblems;
  } catch (const musik::IoError& e) {
    PrintError(FileOfError(e, *db, Text(database_argument)) + ": " + e.what());
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    // Whatever was taken is given back on the way here, the database's lock too.
    PrintError(Text(database_argument) + ": " + kOutOfMemory);
    return kExitUsage;
  } catch (const std::length_error&) {
    PrintError(Text(database_argument) + ": " + kOutOfMemory);
    return kExitUsage;
  }
}

}  // namespace

bool StartsWindow(int argc, char** argv, std::string& database) {
  if (argc <= 1) return true;
  if (argc > 2) return false;
  const QString argument = QString::fromLocal8Bit(argv[1]);
  if (argument.startsWith('-') || kCommands.contains(argument) || argument == QStringLiteral("help")) return false;
  // Any other name than a database's is refused by the command line, before a window or a
  // lock file is made.
  if (!argument.endsWith(QStringLiteral(".MUS"), Qt::CaseInsensitive)) return false;
  database = argv[1];
  return true;
}

int RunCommandLine(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("musik"));
  LoadGermanQtTexts();
  QCommandLineParser parser;
  parser.addOptions({
      {{"h", "help"}, "Hilfe"},
      {"version", "Version"},
      {"o", "Ausgabedatei", "AUSGABE"},
      {"trenner", "Feldtrenner", "tab|komma|semikolon"},
      {"anfuehrungszeichen", "Felder in Anführungszeichen"},
      {"utf8", "UTF-8 mit LF"},
      {"vorschau", "nur anzeigen"},
      {"protokoll-beiseite", "Änderungsprotokoll beiseitelegen"},
      {"csv", "als CSV"},
      {"ohne-doppelte", "doppelte Karten auslassen"},
      {"spalten", "Feld je Spalte", "NAMEN"},
  });
  if (!parser.parse(QCoreApplication::arguments())) {
    if (!parser.unknownOptionNames().isEmpty()) {
      const QString name = parser.unknownOptionNames().front();
      return UsageError("unbekannte Option " + Text((name.size() == 1 ? "-" : "--") + name));
    }
    return UsageError(Text(parser.errorText()));
  }
  // A closed pipe behind standard output is reported as an error of the write, not by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  int code = kExitUsage;
  try {
    code = RunCommand(parser);
  } catch (const musik::IoError& e) {  // standard output, outside a command's own files
    PrintError(e.path().empty() ? e.what() : e.path() + ": " + e.what());
  } catch (const std::bad_alloc&) {
    PrintError(kOutOfMemory);
  }
  errno = 0;
  if (output_failed) return kExitUsage;  // reported already
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError(std::string(kStandardOutput) + ": " + musik::IoErrorMessage(musik::IoCodeFromErrno(errno ? errno : EIO)));
    return kExitUsage;
  }
  return code;
}
