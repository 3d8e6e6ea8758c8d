/*
 * Reads and writes whole text files through RecordFile with a record size of one byte, so that
 * record counts are lengths in bytes and the bytes of a line pass through without any conversion
 * between code pages.
 */
#include "store/text_file.h"

#include <cstdint>
#include <span>

#include "store/record_file.h"

namespace musik {

std::vector<std::string> ReadTextLines(const std::string& path) {
  RecordFile file(path, 1, RecordFile::Mode::Read);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(file.RecordCount()));
  bytes.resize(file.ReadBlock(0, bytes.size(), bytes));
  file.Close();

  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    // The bytes a, CR, LF, LF, b give three lines, "a", an empty one and "b"; at most one CR is
    // dropped from a line.
    std::size_t len = end - start;
    if (len > 0 && bytes[end - 1] == '\r') --len;  // the CR of CR LF, or of a last line
    if (len > kMaxTextLine) len = kMaxTextLine;
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data() + start), len);
    start = end + 1;
  }
  return lines;
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  ReplaceFile(path, 1, [&text](RecordFile& file) {
    if (text.empty()) return;
    file.WriteBlock(0, text.size(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  });
}

}  // namespace musik
