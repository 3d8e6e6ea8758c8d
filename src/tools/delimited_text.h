// Delimited text files as rows of fields, read one row at a time: the separator found from
// the header line, fields split plainly at the separator or with the quote rules of CSV files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import_text.h"

namespace musik {

struct DelimitedRow {
  int line = 0;  // the line the row starts on, counting from 1
  std::vector<std::string> fields;
  bool cut = false;  // a field or the row was longer than the reader keeps, and was cut
};

// The separator of a header line: whichever of TAB, semicolon and comma it holds most of,
// outside double quotes (TAB on a tie, then semicolon).
char DetectSeparator(std::string_view header);

// How fields in double quotes are read.
enum class QuoteRules {
  kNone,       // every character but the separator is text
  kCsv,        // a field that begins with a quote ends at a quote before a separator or the
               // end; inside it two quotes are one, a quote before anything else is a character
  kOwnExport,  // the program's own export, which puts quotes around a text as it is: a field
               // that begins with a quote ends at the first quote before a separator or the
               // end, every other quote is a character (`"a""` is the text a"")
};

// Splits one row's text into fields at the separator. Returns false when a quoted field is
// still open at the end of the text.
bool SplitFields(std::string_view text, char separator, QuoteRules rules, std::vector<std::string>& fields);

// Reads the lines of an ImportText without holding more than a piece of it.
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = 1 << 20;  // longer lines are cut

  explicit LineReader(ImportText& text) : text_(text) {}

  // The first line, when it ends within `limit` characters (false otherwise, or when there
  // is no line at all).
  bool Header(std::string& line, std::size_t limit);
  // The next line, without its line end; false at the end of the text. `line_number` is the
  // line it is on.
  bool Next(std::string& line, int& line_number, bool& cut);
  // The next row: a line, and with quote rules as many lines more as an open quoted field
  // takes (up to kMaxLine characters).
  bool NextRow(DelimitedRow& row, char separator, QuoteRules rules);

 private:
  bool More();

  ImportText& text_;
  std::string buffer_;
  std::size_t at_ = 0;
  int line_ = 1;
  bool ended_ = false;
};

}  // namespace musik
