// Delimited text files as rows of fields: the separator found from the header line, fields in
// double quotes that hold separators and line breaks, UTF-8 or code page 1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace musik {

struct DelimitedRow {
  int line = 0;  // the line the row starts on, counting from 1
  std::vector<std::string> fields;
};

// The text in code page 1252: UTF-8 (with or without its byte order mark) is converted when
// the whole text is valid UTF-8 and holds a character beyond ASCII; anything else is taken as
// code page 1252 already.
std::string ToCp1252(std::string_view bytes);

// The separator of a header line: whichever of TAB, semicolon and comma it holds most of,
// outside double quotes (TAB on a tie, then semicolon).
char DetectSeparator(std::string_view header);

// Splits the text into rows; empty lines are skipped. A field that begins with a double quote
// ends at the next quote that stands before a separator or the end of a line; with
// `doubled_quotes` two quotes inside it stand for one. Other quotes are kept as they are, so
// the program's own export, which never escapes a quote, reads back unchanged.
std::vector<DelimitedRow> SplitRows(std::string_view text, char separator, bool doubled_quotes);

}  // namespace musik
