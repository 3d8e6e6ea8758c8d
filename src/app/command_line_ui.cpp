#include "app/command_line_ui.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <map>

#include "app/german_qt_texts_ui.h"
#include "app/text_ui.h"
#include "export/export_writer.h"
#include "maintenance/card_maintenance.h"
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

constexpr char kVersionLine[] = "musik (Klangora Musik für Windows) 2.0";

constexpr char kHelp[] =
    "Aufruf: musik [DATEI.MUS]\n"
    "       musik BEFEHL ARGUMENTE [OPTIONEN]\n"
    "\n"
    "Ohne Befehl öffnet musik das Fenster; mit DATEI.MUS steht dort diese Kartei an ihrer\n"
    "ersten Karte statt der zuletzt benutzten.\n"
    "\n"
    "Befehle (ohne Fenster):\n"
    "  info DATEI.MUS            Pfad, Karten, markierte Karten, unerreichbare Sätze und\n"
    "                            die Größen der vier Dateien\n"
    "  check DATEI.MUS           prüft die Kartei, ohne etwas zu ändern: eine Zeile je\n"
    "                            Problem, \"ok\" wenn sie in Ordnung ist\n"
    "  repair DATEI.MUS          behebt, was check findet; der alte Index und der alte\n"
    "                            LastIndex bleiben als DATEI.IDX.bak und DATEI.TAG.bak\n"
    "  export DATEI.MUS -o AUSGABE [--trenner tab|komma|semikolon]\n"
    "                            [--anfuehrungszeichen] [--utf8]\n"
    "                            schreibt die Exportdatei des Dialogs; mit --utf8 in UTF-8\n"
    "                            mit LF als Zeilenende für andere Programme\n"
    "  import EINGABE DATEI.MUS [--vorschau] [--ohne-doppelte]\n"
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
    "                            --ohne-doppelte lässt die Doppelten aus. Warnungen stehen\n"
    "                            auf der Standardfehlerausgabe\n"
    "\n"
    "Optionen:\n"
    "  -h, --help                zeigt diese Hilfe\n"
    "  --version                 zeigt die Version\n"
    "\n"
    "Rückgabewert: 0 Erfolg, 1 Probleme gefunden oder abgelehnt, 2 falscher Aufruf oder\n"
    "Ein-/Ausgabefehler.\n";

const QStringList kCommands = {"info", "check", "repair", "export", "import"};

void Print(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

void PrintError(const std::string& utf8) {
  const std::string line = "musik: " + utf8 + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int UsageError(const std::string& utf8) {
  PrintError(utf8);
  PrintError("Hilfe mit musik --help");
  return kExitUsage;
}

std::string Text(const QString& s) { return s.toStdString(); }

// A database named on the command line: the .MUS path as given, which must end in ".MUS"
// (in any case), since the other three paths replace its last three letters.
std::optional<musik::CardDatabase> DatabaseArgument(const QString& argument) {
  if (!argument.endsWith(QStringLiteral(".MUS"), Qt::CaseInsensitive)) return std::nullopt;
  return musik::DatabasePathsFor(PathFromQString(argument));
}

int Info(const musik::CardDatabase& db) {
  const musik::DatabaseInfo info = musik::ReadDatabaseInfo(db);
  Print("Datei: " + std::filesystem::absolute(db.mus).string());
  Print("Karten: " + std::to_string(info.cards));
  Print("Markierte Karten: " + std::to_string(info.marked));
  Print("Unerreichbare Sätze: " + std::to_string(info.unreachable_records));
  const char* const names[4] = {".MUS", ".IDX", ".TAG", ".DAT"};
  for (int i = 0; i < 4; ++i) Print(std::string("Größe ") + names[i] + ": " + std::to_string(info.sizes[i]) + " Bytes");
  return kExitOk;
}

int Check(const musik::CardDatabase& db) {
  const musik::Diagnosis diagnosis = musik::DiagnoseDatabase(db);
  if (diagnosis.problems.empty()) {
    Print("ok");
    return kExitOk;
  }
  for (const musik::DatabaseProblem& p : diagnosis.problems) Print(musik::ProblemLine(p));
  return kExitProblems;
}

int Repair(const musik::CardDatabase& db) {
  const std::vector<std::string> done = musik::RepairDatabase(db);
  if (done.empty()) Print("ok, nichts zu reparieren");
  for (const std::string& line : done) Print(line);
  return kExitOk;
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
  const std::string target = PathFromQString(parser.value(QStringLiteral("o")));
  // A target that may not be replaced is named in the message, not the database.
  try {
    musik::ReplacementTarget(target);
  } catch (const musik::IoError& e) {
    PrintError(target + ": " + e.what());
    return kExitUsage;
  }
  if (parser.isSet(QStringLiteral("utf8"))) {
    musik::ExportDatabaseAsUtf8(db, target, format);
  } else {
    musik::ExportDatabase(db, target, format);
  }
  return kExitOk;
}

int Import(const QString& input, const musik::CardDatabase& db, const QCommandLineParser& parser) {
  const musik::ImportRequest request{.input = PathFromQString(input),
                                     .db = db,
                                     .preview = parser.isSet(QStringLiteral("vorschau")),
                                     .skip_duplicates = parser.isSet(QStringLiteral("ohne-doppelte"))};
  const auto warn = [](const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  };
  return musik::RunImport(request, {.print = Print, .warn = warn, .fail = PrintError});
}

// The options each command takes besides --help.
const std::map<QString, QSet<QString>> kCommandOptions = {
    {"info", {}},
    {"check", {}},
    {"repair", {}},
    {"export", {"o", "trenner", "anfuehrungszeichen", "utf8"}},
    {"import", {"vorschau", "ohne-doppelte"}},
};

int RunCommand(const QCommandLineParser& parser) {
  const QStringList positional = parser.positionalArguments();
  const bool help = parser.isSet(QStringLiteral("help"));
  if (positional.isEmpty()) {
    if (help) {
      std::fputs(kHelp, stdout);
      return kExitOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
      Print(kVersionLine);
      return kExitOk;
    }
    return UsageError("kein Befehl angegeben");
  }
  const QString command = positional.front();
  if (!kCommands.contains(command)) return UsageError("unbekannter Befehl " + Text(command));
  if (help) {
    std::fputs(kHelp, stdout);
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
    if (command == QStringLiteral("info")) return Info(*db);
    if (command == QStringLiteral("check")) return Check(*db);
    // The commands that write a database settle the safety copy as the window's open does.
    if (command == QStringLiteral("repair") || command == QStringLiteral("import")) musik::SettleSafetyFiles();
    if (command == QStringLiteral("repair")) return Repair(*db);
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
    PrintError(Text(database_argument) + ": " + e.what());
    return kExitUsage;
  }
}

}  // namespace

bool StartsWindow(int argc, char** argv, std::string& database) {
  if (argc <= 1) return true;
  if (argc > 2) return false;
  const QString argument = QString::fromLocal8Bit(argv[1]);
  if (argument.startsWith('-') || kCommands.contains(argument)) return false;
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
      {"ohne-doppelte", "doppelte Karten auslassen"},
  });
  if (!parser.parse(QCoreApplication::arguments())) {
    if (!parser.unknownOptionNames().isEmpty()) {
      const QString name = parser.unknownOptionNames().front();
      return UsageError("unbekannte Option " + Text((name.size() == 1 ? "-" : "--") + name));
    }
    return UsageError(Text(parser.errorText()));
  }
  return RunCommand(parser);
}
