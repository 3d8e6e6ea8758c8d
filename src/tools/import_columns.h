// Inputs with a header of their own: which column gives which card field (guessed from the
// headings or given by the user), and reading an input with a chosen separator and encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/card_import.h"
#include "tools/import_text.h"

namespace musik {

// What one column gives: kColumnUnused, a CardField (0..8) or kColumnTracks, the track table
// "Titel:Interpret:m:ss|..." of the collection manager.
inline constexpr int kColumnUnused = -1;
inline constexpr int kColumnTracks = static_cast<int>(kCardFieldCount);
using ColumnAssignment = std::vector<int>;

// The field a heading (code page 1252) names, kColumnUnused when no word fits: Titel, Album,
// Title give the Titel; Interpret, Künstler, Artist, Herausgeber the Herausgeber; Jahr, Year the
// Jahr; Format, Medium, Art the Art; Genre, Gattung, Klassifizierung the Klassifizierung;
// Bewertung, Rating the Bewertung; Preis, Price the Preis; Gesamtdauer, Dauer the Gesamtdauer;
// Bemerkung, Notiz, Kommentar, Notes the Bemerkung; Titelverzeichnis, Tracks the track table.
// Letter case and blanks around it do not count.
int GuessColumn(std::string_view heading);
// The guess for every column of a header; a field already taken by an earlier column is not
// guessed again.
ColumnAssignment GuessColumns(const std::vector<std::string>& header);

// The assignment of the command line: one name per column, separated by commas, "-" for a
// column not taken ("Titel,Herausgeber,-,Jahr"); the names of the nine fields and
// "Titelverzeichnis", letter case not counting. UTF-8. Nothing, and `error` (German, UTF-8)
// set, for an unknown name or a field named twice.
std::optional<ColumnAssignment> ParseColumnNames(std::string_view names, std::string& error);

// How an input is read. The defaults find everything from the input itself.
struct ImportOptions {
  TextEncoding encoding = TextEncoding::kDetect;
  char separator = 0;  // TAB, ';' or ','; 0: the one the header holds most of
  // The columns' fields; nothing: a known header's format, else the guess from the headings.
  std::optional<ColumnAssignment> columns;
};

// What a reading found out about its input.
struct ImportLayout {
  TextEncoding encoding = TextEncoding::kUtf8;
  char separator = '\t';
  std::vector<std::string> header;  // the header's fields (code page 1252)
  ColumnAssignment columns;         // for kOwnColumns: the fields of the columns used
};

// Reads an input as ReadImport does, with the options: a header of none of the three formats
// (or any header, when the options give the columns) is read by its columns (kOwnColumns).
// ImportError when there is no header line, or the columns given are not as many as the
// header's; IoError when the input cannot be read.
ImportReading ReadImportAs(const ByteReader& read, const ImportOptions& options, ImportLayout* layout = nullptr,
                           int64_t size_hint = 0);
// The same for a file (as ReadImportFile).
ImportReading ReadImportFileAs(const std::string& path, const ImportOptions& options,
                               ImportLayout* layout = nullptr);

}  // namespace musik
