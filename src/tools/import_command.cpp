#include "tools/import_command.h"

#include <unistd.h>

#include <new>

#include "store/cp1252.h"
#include "store/io_error.h"
#include "tools/card_import.h"
#include "tools/import_columns.h"

namespace musik {
namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kFailed = 2;

std::string CardLine(const ImportedCardView& c) {
  return "Zeile " + std::to_string(c.line) + ": " + Cp1252ToUtf8(c.card[CardField::Titel]) + " | " +
         Cp1252ToUtf8(c.card[CardField::Herausgeber]);
}

// The lines after the first of the summary: what was changed or left out on the way.
void PrintNotes(const ImportReading& reading, const ImportOutput& output) {
  if (reading.replaced_characters > 0) output.print(std::to_string(reading.replaced_characters) + " Zeichen ersetzt.");
  if (reading.empty_rows > 0) {
    output.print(std::to_string(reading.empty_rows) + (reading.empty_rows == 1 ? " leere Zeile" : " leere Zeilen") +
                 " \u00fcbersprungen.");
  }
  if (!reading.unused_columns.empty()) {
    std::string names;
    for (const std::string& n : reading.unused_columns) names += (names.empty() ? "" : ", ") + n;
    output.print("Nicht \u00fcbernommen: " + names);
  }
}

int Run(const ImportRequest& request, const ImportOutput& output) {
  const std::string& input = request.input;
  ImportReading reading;
  ImportOptions options;
  if (request.columns) {
    std::string error;
    options.columns = ParseColumnNames(*request.columns, error);
    if (!options.columns) {
      output.fail("--spalten: " + error);
      return kRefused;
    }
  }
  try {
    if (options.columns) {
      reading = input == "-" ? ReadImportAs(ReadDescriptor(STDIN_FILENO), options) : ReadImportFileAs(input, options);
    } else {
      reading = input == "-" ? ReadImport(ReadDescriptor(STDIN_FILENO)) : ReadImportFile(input);
    }
  } catch (const IoError& e) {
    output.fail(input + ": " + e.what());
    return kFailed;
  } catch (const ImportError& e) {
    output.fail(input + ": " + e.what());
    return kRefused;
  }
  for (const std::string& warning : reading.warnings) output.warn("Warnung: " + warning);
  const std::vector<bool> duplicate = FindDuplicates(request.db, reading.cards);
  std::size_t duplicates = 0;
  for (bool d : duplicate) duplicates += d ? 1 : 0;
  const std::size_t total = reading.cards.size();

  if (request.preview) {
    for (std::size_t i = 0; i < total; ++i) {
      output.print(std::string(duplicate[i] ? "doppelt: " : "neu:     ") + CardLine(reading.cards[i]));
    }
    if (request.skip_duplicates) {
      output.print(std::to_string(total - duplicates) + " Karten k\u00e4men hinzu, " + std::to_string(duplicates) +
                   " doppelte w\u00fcrden \u00fcbersprungen; nichts geschrieben.");
    } else {
      output.print(std::to_string(total) + " Karten k\u00e4men hinzu, davon " + std::to_string(duplicates) +
                   " doppelt; nichts geschrieben.");
    }
    PrintNotes(reading, output);
    return kDone;
  }

  if (request.skip_duplicates && duplicates > 0) reading.cards.Remove(duplicate);
  ImportCards(request.db, reading.cards);
  const std::string added = std::to_string(reading.cards.size()) + " Karten hinzugef\u00fcgt";
  if (duplicates == 0) {
    output.print(added + ".");
  } else if (request.skip_duplicates) {
    output.print(added + ", " + std::to_string(duplicates) + " doppelte \u00fcbersprungen.");
  } else {
    output.print(added + ", davon " + std::to_string(duplicates) + " doppelt.");
  }
  PrintNotes(reading, output);
  return kDone;
}

}  // namespace

int RunImport(const ImportRequest& request, const ImportOutput& output) {
  try {
    return Run(request, output);
  } catch (const std::bad_alloc&) {
    output.fail("Nicht genug Speicher");
    return kFailed;
  }
}

}  // namespace musik
