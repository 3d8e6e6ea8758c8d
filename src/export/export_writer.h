// The delimited ASCII export: all cards in title order as lines of eight fields.
#pragma once

#include <cstddef>
#include <string>

#include "scan/scan.h"
#include "store/card_database.h"
#include "store/text_runs.h"

namespace musik {

// One of the six variants: TAB, comma or semicolon, each with or without double quotes.
struct ExportFormat {
  char separator = '\t';
  bool quoted = false;
  bool operator==(const ExportFormat&) const = default;
};

inline constexpr char kExportSeparators[] = {'\t', ',', ';'};

// The fields of a card's line, in their order.
inline constexpr CardField kExportedFields[] = {
    CardField::Titel, CardField::Herausgeber, CardField::Klassifizierung, CardField::Bewertung,
    CardField::Jahr,  CardField::Art,         CardField::Preis,           CardField::Gesamtdauer,
};

// The longest line of a card with its CR LF: every field at its capacity, quoted.
inline constexpr std::size_t kMaxExportLine = 50 + 50 + 25 + 25 + 4 + 7 + 8 + 8 + 7 + 2 * 8 + 2;

// The header line without its CR LF.
std::string ExportHeader(ExportFormat format);
// Appends the line of one card with its CR LF: Titel, Herausgeber, Klassifizierung,
// Bewertung, Jahr, Art, Preis, Gesamtdauer exactly as stored, never escaped. `out` must have
// room reserved for kMaxExportLine + TextRuns::kShortText bytes.
void AppendExportLine(TextRuns& out, const CardView& card, ExportFormat format);

// A field's bytes in a card may be read (and copied) in one piece of this size: its capacity
// rounded up to whole words, which stays inside the card and within TextRuns::kShortText.
constexpr std::size_t ExportCopySize(CardField field) { return (CardFieldLayout(field).capacity + 7) / 8 * 8; }

// True when `target` is one of the four files of the database, by whatever path.
bool IsDatabaseFile(const CardDatabase& db, const std::string& target);

// Writes the export file `target` (the name unchanged): the header and one line for every
// index position 0..LastIndex, each ending in CR LF. LastIndex is read first, so a database
// without a .TAG file fails before anything is created. The file is written beside the
// target and renamed over it when complete: a failed export leaves no part of a file under
// the target name and keeps an older file there intact. A target that is a file of the
// database itself is refused ("Dateizugriff verweigert") before anything is written. The walk
// over the cards reports to `progress`; a stopped export (Cancelled) leaves the target as it was.
void ExportDatabase(const CardDatabase& db, const std::string& target, ExportFormat format,
                    Progress* progress = nullptr);

// Other lines of the same export: the header line with its line end, the most bytes the line
// of a card can take (at most 65,535), and the function that appends a card's line to `out`,
// with room reserved there for the most and TextRuns::kShortText bytes (AppendExportLine for
// the dialog's lines).
struct ExportLines {
  std::string header;
  std::size_t max_line = 0;
  void (*append)(TextRuns& out, const CardView& card, ExportFormat format) = nullptr;
};
// ExportDatabase with those lines: the same walk, the same checks and the same file.
void ExportDatabaseLines(const CardDatabase& db, const std::string& target, ExportFormat format,
                         const ExportLines& lines, Progress* progress = nullptr);

}  // namespace musik
