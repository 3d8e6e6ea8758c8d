/*
 * Runs the ordinary export into a temporary file, reads that back whole and commits the converted
 * text through ExportFile. The target is opened only after the first export has been written and
 * read.
 */
#include "tools/utf8_export.h"

#include <unistd.h>

#include "export/export_file.h"
#include "store/cp1252.h"
#include "store/io_error.h"
#include "store/record_file.h"

namespace musik {

std::string ExportTextAsUtf8(std::string_view cp1252_text) {
  std::string text;
  text.reserve(cp1252_text.size());
  for (std::size_t i = 0; i < cp1252_text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays.
    if (cp1252_text[i] == '\r' && i + 1 < cp1252_text.size() && cp1252_text[i + 1] == '\n') continue;
    text += cp1252_text[i];
  }
  return Cp1252ToUtf8(text);
}

void ExportDatabaseAsUtf8(const CardDatabase& db, const std::string& target, ExportFormat format) {
  if (IsDatabaseFile(db, target)) throw IoError(kAccessDenied);
  const std::string first = CreateTempBeside(target);
  // Declared as soon as the file exists, so an exception further down removes it too.
  struct Erase {
    const std::string& path;
    ~Erase() { ::unlink(path.c_str()); }
  } erase{first};
  ExportDatabase(db, first, format);
  std::string bytes;
  {
    RecordFile file(first, 1, RecordFile::Mode::Read);
    bytes.resize(static_cast<std::size_t>(file.RecordCount()));
    file.ReadBlock(0, bytes.size(), std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    file.Close();
  }
  ExportFile out(target);
  out.buffer() = ExportTextAsUtf8(bytes);
  out.Commit();
}

}  // namespace musik
