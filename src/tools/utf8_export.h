// The export for other programs: the export file of the dialog in UTF-8 with LF line ends, as
// RFC 4180 quotes it.
#pragma once

#include <string>

#include "export/export_writer.h"

namespace musik {

// The bytes of an export file converted: code page 1252 to UTF-8, CR LF to LF.
std::string ExportTextAsUtf8(std::string_view cp1252_text);

// Writes the lines ExportDatabase writes for `format` (the header, then the eight fields of
// every card in title order) in UTF-8 with LF line ends, quoted as RFC 4180 asks: a field in
// quotes has its quotes doubled, and a field holding the separator, a quote or a line break is
// put in quotes also without `format.quoted`, so that other programs read eight fields on
// every line. The same walk and file as ExportDatabase (ExportDatabaseLines).
void ExportDatabaseAsUtf8(const CardDatabase& db, const std::string& target, ExportFormat format);

}  // namespace musik
