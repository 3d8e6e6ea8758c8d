// The export for other programs: the export file of the dialog in UTF-8 with LF line ends.
#pragma once

#include <string>

#include "export/export_writer.h"

namespace musik {

// The bytes of an export file converted: code page 1252 to UTF-8, CR LF to LF.
std::string ExportTextAsUtf8(std::string_view cp1252_text);

// Writes what ExportDatabase writes for `format`, converted by ExportTextAsUtf8. The file
// of the dialog is written first beside the target and replaced by its converted text, so
// both exports always hold the same lines.
void ExportDatabaseAsUtf8(const CardDatabase& db, const std::string& target, ExportFormat format);

}  // namespace musik
