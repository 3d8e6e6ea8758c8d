#include "tools/utf8_export.h"

#include "export/export_file.h"
#include "store/cp1252.h"
#include "store/index.h"
#include "store/io_error.h"

namespace musik {
namespace {

constexpr CardField kFields[] = {
    CardField::Titel, CardField::Herausgeber, CardField::Klassifizierung, CardField::Bewertung,
    CardField::Jahr,  CardField::Art,         CardField::Preis,           CardField::Gesamtdauer,
};

// Appends one field in UTF-8 with LF for CR LF, in quotes where RFC 4180 needs them or the
// format asks for them, its quotes then doubled. The characters that decide it are ASCII,
// the same bytes in code page 1252.
void AppendField(std::string& out, std::string_view cp1252, ExportFormat format) {
  const char specials[] = {format.separator, '"', '\r', '\n', '\0'};
  const bool quoted = format.quoted || cp1252.find_first_of(specials) != std::string_view::npos;
  if (quoted) out += '"';
  for (std::size_t i = 0; i < cp1252.size(); ++i) {
    const char c = cp1252[i];
    if (c == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n') continue;
    if (quoted && c == '"') out += '"';
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += Cp1252ToUtf8(cp1252.substr(i, 1));
    }
  }
  if (quoted) out += '"';
}

}  // namespace

std::string ExportTextAsUtf8(std::string_view cp1252_text) {
  std::string text;
  text.reserve(cp1252_text.size());
  for (std::size_t i = 0; i < cp1252_text.size(); ++i) {
    if (cp1252_text[i] == '\r' && i + 1 < cp1252_text.size() && cp1252_text[i + 1] == '\n') continue;
    text += cp1252_text[i];
  }
  return Cp1252ToUtf8(text);
}

void ExportDatabaseAsUtf8(const CardDatabase& db, const std::string& target, ExportFormat format) {
  const int32_t last_index = ReadLastIndex(db);
  // Replacing a file of the database with the export would lose the cards.
  if (IsDatabaseFile(db, target)) throw IoError(kAccessDenied);
  ExportFile file(target);
  CardScan scan(db, last_index, {.cards = true});
  std::string& out = file.buffer();
  // The column names hold neither a separator nor a quote.
  out += ExportTextAsUtf8(ExportHeader(format));
  out += '\n';
  scan.ForEach(0, [&](const ScanItem& item) {
    const CardView card = item.card();
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      if (i > 0) out += format.separator;
      AppendField(out, card[kFields[i]], format);
    }
    out += '\n';
    file.Flush();
  });
  file.Commit();
}

}  // namespace musik
