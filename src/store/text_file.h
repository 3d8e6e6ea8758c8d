// Text files of CR LF lines in code page 1252 bytes: whole-file read and write.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace musik {

// The longest line a text file read keeps; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxTextLine = 255;

// Reads all lines of the file. A line ends at LF, with a CR before the LF (or at the very
// end of the file) dropped; a lone LF and a last line without a line break are accepted, and a file that ends with its
// line break has no empty line after it. Each line is cut to kMaxTextLine bytes.
// A missing file is IoError "Datei nicht gefunden".
std::vector<std::string> ReadTextLines(const std::string& path);

// Creates or replaces the file with the lines, each followed by CR LF. The new content is
// written beside the target and renamed over it, so a failed write keeps the old file.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace musik
