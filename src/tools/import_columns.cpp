/*
 * Reads a delimited import file whose layout is either recognised from its header line or given as
 * a list that assigns each column to a card field. ReadImportAs reads the header, settles the
 * separator and picks a row mapper; ReadRows then takes the remaining rows from the same
 * LineReader. Without a recognised format or a given assignment, the headings are guessed at, and
 * AssignedColumnsMapper fills the cards. Headings are compared in code page 1252 and lower case,
 * while names in messages are UTF-8.
 */
#include "tools/import_columns.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "store/cp1252.h"
#include "store/io_error.h"
#include "tools/delimited_text.h"
#include "tools/field_names.h"
#include "tools/import_formats.h"

namespace musik {
namespace {

// A header line ends within this many characters, or the input is no import file.
constexpr std::size_t kHeaderLimit = 64 * 1024;

// The result is a view into the argument, so it is valid only as long as the text behind it.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A code page 1252 text with A..Z and the umlauts in lower case.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    // char may be signed, and then the comparisons with 0xC0 and above would fail. 0xDC (Ü)
    // becomes 0xFC (ü); 0xD7 is left out because it is the multiplication sign, and adding 0x20
    // would make it a division sign.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) ch = static_cast<char>(c + 0x20);
  }
  return out;
}

bool IsEmptyRow(const DelimitedRow& row, char separator) {
  return std::all_of(row.fields.begin(), row.fields.end(), [&](const std::string& f) {
    return std::all_of(f.begin(), f.end(), [&](char c) { return c == separator || c == ' ' || c == '\t'; });
  });
}

// The rows of a header of its own: each column to the field it is assigned.
class AssignedColumnsMapper : public RowMapper {
 public:
  AssignedColumnsMapper(ColumnAssignment columns, const std::vector<std::string>& header)
      : columns_(std::move(columns)) {
    // The loop reads columns_, since the parameter has been moved from. names_ gets one entry per
    // assigned column, so Map can index it with the same i.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      names_.push_back(i < header.size() ? Cp1252ToUtf8(Trimmed(header[i])) : std::string());
    }
  }

  void Map(const DelimitedRow& row, CardMaker& maker) override {
    ImportedCard& c = maker.Begin(row.line);
    std::vector<CardMaker::NotePart> notes;
    // A row shorter than the assignment leaves the remaining fields unset, and surplus fields of a
    // longer row are ignored.
    for (std::size_t i = 0; i < columns_.size() && i < row.fields.size(); ++i) {
      const int target = columns_[i];
      const std::string_view text = row.fields[i];
      if (target == kColumnUnused) continue;
      if (target == kColumnTracks) {
        if (c.tracks.empty()) maker.SetTracks(c, text);
        continue;
      }
      // Targets other than the two special values are positions in CardField, so the cast needs an
      // assignment that holds nothing else.
      const auto field = static_cast<CardField>(target);
      // Columns for the Bemerkung are collected with their headings and handed over together after
      // the loop, whereas any other field takes a single text.
      if (field == CardField::Bemerkung) {
        notes.push_back({names_[i], std::string(Trimmed(text))});
        continue;
      }
      if (!c.card[field].empty()) continue;  // two columns for one field: the first that has a text
      SetField(maker, c, field, text);
    }
    if (!notes.empty()) maker.SetNote(c, notes);
  }

 private:
  // The values in the card's own form where the text allows: a year of a date, the rating
  // word of 1..5, CD/MC/LP for a carrier's name; any other text as it is.
  static void SetField(CardMaker& maker, ImportedCard& c, CardField field, std::string_view text) {
    switch (field) {
      case CardField::Jahr: {
        const std::optional<std::string> year = YearOf(text);
        maker.Set(c, field, year ? *year : std::string(text));
        return;
      }
      case CardField::Bewertung: maker.Set(c, field, RatingWord(text)); return;
      case CardField::Art: {
        std::string art = ArtOfMedium(text);
        if (art.empty()) art = ArtOfFormat(text);
        // Both branches are views; the one into art stays valid because Set is called before art
        // goes out of scope.
        maker.Set(c, field, art.empty() ? Trimmed(text) : std::string_view(art));
        return;
      }
      default: maker.Set(c, field, text); return;
    }
  }

  ColumnAssignment columns_;
  std::vector<std::string> names_;  // UTF-8, for the Bemerkung's warning
};

// The names of the columns no field takes (UTF-8).
std::vector<std::string> UnusedColumns(const std::vector<std::string>& header, const ColumnAssignment& columns) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < header.size(); ++i) {
    // A column beyond the end of the assignment counts as unused too. Blank headings are left out,
    // as there is nothing to name.
    const bool used = i < columns.size() && columns[i] != kColumnUnused;
    if (!used && !Trimmed(header[i]).empty()) names.push_back(Cp1252ToUtf8(header[i]));
  }
  return names;
}

}  // namespace

int GuessColumn(std::string_view heading) {
  struct Word {
    const char* word;  // lower case, code page 1252
    int target;
  };
  // The numbers are positions in the order of kCardFieldNames, from 0 for Titel to 8 for
  // Bemerkung. The whole trimmed heading has to match: " Album " gives 0, but "Albumtitel" gives
  // kColumnUnused. Only the heading is folded, so a new word must be entered in lower case.
  static constexpr Word kWords[] = {
      {"titel", 0}, {"album", 0}, {"title", 0},
      {"interpret", 1}, {"k\xFCnstler", 1}, {"artist", 1}, {"herausgeber", 1},
      {"jahr", 4}, {"year", 4},
      {"format", 5}, {"medium", 5}, {"art", 5},
      {"genre", 2}, {"gattung", 2}, {"klassifizierung", 2},
      {"bewertung", 3}, {"rating", 3},
      {"preis", 6}, {"price", 6},
      {"gesamtdauer", 7}, {"dauer", 7},
      {"bemerkung", 8}, {"notiz", 8}, {"kommentar", 8}, {"notes", 8},
      {"titelverzeichnis", kColumnTracks}, {"tracks", kColumnTracks},
  };
  const std::string h = Lower(Trimmed(heading));
  for (const Word& w : kWords) {
    if (h == w.word) return w.target;
  }
  return kColumnUnused;
}

ColumnAssignment GuessColumns(const std::vector<std::string>& header) {
  ColumnAssignment columns;
  std::vector<bool> taken(kColumnTracks + 1, false);
  for (const std::string& heading : header) {
    int target = GuessColumn(heading);
    // The first heading for a target keeps it: Titel, Album, Jahr become 0, kColumnUnused, 4. The
    // test for kColumnUnused comes first because that value must not be used as a subscript of
    // taken.
    if (target != kColumnUnused && taken[static_cast<std::size_t>(target)]) target = kColumnUnused;
    if (target != kColumnUnused) taken[static_cast<std::size_t>(target)] = true;
    columns.push_back(target);
  }
  return columns;
}

// Gives one target per comma-separated UTF-8 name, so "Titel,-,Jahr" becomes 0, kColumnUnused, 4.
// Only the card's own field names and Titelverzeichnis are known here, not the synonyms of
// GuessColumn. An empty name, as after a trailing comma, is an error; "-" may be repeated because
// it is never marked as taken. The error text is set only when nothing is returned.
std::optional<ColumnAssignment> ParseColumnNames(std::string_view names, std::string& error) {
  ColumnAssignment columns;
  std::vector<bool> taken(kColumnTracks + 1, false);
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(names.size(), names.find(',', start));
    const std::string_view name = Trimmed(names.substr(start, end - start));
    int target = kColumnUnused;
    if (name != "-") {
      const std::string folded = Lower(Utf8ToCp1252(name));
      target = folded == "titelverzeichnis" ? kColumnTracks : kColumnUnused;
      // The loop indexes kCardFieldNames up to kColumnTracks, which therefore must not exceed
      // kCardFieldCount.
      for (int f = 0; f < kColumnTracks && target == kColumnUnused; ++f) {
        if (folded == Lower(kCardFieldNames[f])) target = f;
      }
      if (target == kColumnUnused) {
        error = "unbekannte Spalte \"" + std::string(name) +
                "\" (m\u00f6glich: Titel, Herausgeber, Klassifizierung, Bewertung, Jahr, Art, Preis, Gesamtdauer, "
                "Bemerkung, Titelverzeichnis oder -)";
        return std::nullopt;
      }
      if (taken[static_cast<std::size_t>(target)]) {
        error = "Spalte \"" + std::string(name) + "\" zweimal genannt";
        return std::nullopt;
      }
      taken[static_cast<std::size_t>(target)] = true;
    }
    columns.push_back(target);
    if (end >= names.size()) return columns;
    start = end + 1;
  }
}

ImportReading ReadImportAs(const ByteReader& read, const ImportOptions& options, ImportLayout* layout,
                           int64_t size_hint) {
  ImportText text(read, options.encoding);
  LineReader lines(text);
  std::string header_line;
  if (!lines.Header(header_line, kHeaderLimit)) {
    throw ImportError("Keine Kopfzeile: die erste Zeile fehlt oder ist l\u00e4nger als 65.536 Zeichen.");
  }
  const char separator = options.separator != 0 ? options.separator : DetectSeparator(header_line);
  std::vector<std::string> header;
  // The result is ignored: a header is one line, and an unclosed quote leaves the fields split so
  // far.
  SplitFields(header_line, separator, QuoteRules::kCsv, header);
  std::optional<FormatChoice> choice;
  if (!options.columns) {
    // Whether the line began with a quote is read from the raw text, as SplitFields has already
    // removed the quotes from the fields.
    choice = ChooseFormat(header, separator, header_line.starts_with('"'), text.first_line_end_is_lf());
  } else if (options.columns->size() != header.size()) {
    throw ImportError("Die Spaltenzuordnung nennt " + std::to_string(options.columns->size()) +
                      " Spalten, die Kopfzeile hat " + std::to_string(header.size()) + ".");
  }
  ColumnAssignment columns;
  // No choice means that the caller gave the columns or that no format was recognised. With a
  // recognised format columns stays empty, and the layout reports it so.
  if (!choice) {
    columns = options.columns ? *options.columns : GuessColumns(header);
    // The mapper gets a copy, since columns is still needed for the unused names and the layout.
    choice = FormatChoice{ImportFormat::kOwnColumns, std::make_unique<AssignedColumnsMapper>(columns, header),
                          UnusedColumns(header, columns)};
  }
  ImportReading reading = ReadRows(text, lines, *choice, separator, size_hint);
  // Filled only after the rows are read, so an exception leaves the caller's layout untouched; the
  // header can be moved because nothing reads it afterwards.
  if (layout != nullptr) {
    *layout = {.encoding = text.encoding(), .separator = separator, .header = std::move(header),
               .columns = std::move(columns)};
  }
  return reading;
}

ImportReading ReadImportFileAs(const std::string& path, const ImportOptions& options, ImportLayout* layout) {
  return ReadFileWith(path, [&](const ByteReader& read, int64_t size_hint) {
    return ReadImportAs(read, options, layout, size_hint);
  });
}

}  // namespace musik
