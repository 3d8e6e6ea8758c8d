/*
 * Brings the bytes of a text file into code page 1252 and cuts text into rows of fields. The
 * functions share no state: SplitRows is told its separator, which DetectSeparator can supply from
 * the header line. SplitRows goes through the text once, one field per turn of its loop, and
 * counts lines inside quoted fields too.
 */
#include "tools/delimited_text.h"

#include "store/cp1252.h"

namespace musik {
namespace {

// True when `text` is well-formed UTF-8 with at least one sequence beyond ASCII.
bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they are no
    // lead bytes. A code page 1252 ü, the byte FC, fails here.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3;
    else if (c >= 0xF0 && c <= 0xF4) length = 4;
    else return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    beyond = true;
    i += length;
  }
  return beyond;
}

}  // namespace

std::string ToCp1252(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The mark decides alone: the rest is converted without the check below.
  if (bytes.substr(0, 3) == kByteOrderMark) return Utf8ToCp1252(bytes.substr(3));
  if (IsUtf8BeyondAscii(bytes)) return Utf8ToCp1252(bytes);
  return std::string(bytes);
}

char DetectSeparator(std::string_view header) {
  int counts[3] = {0, 0, 0};
  constexpr char kSeparators[3] = {'\t', ';', ','};
  bool quoted = false;
  for (char c : header) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (int k = 0; k < 3; ++k) counts[k] += c == kSeparators[k] ? 1 : 0;
  }
  int best = 0;
  for (int k = 1; k < 3; ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return kSeparators[best];
}

std::vector<DelimitedRow> SplitRows(std::string_view text, char separator, bool doubled_quotes) {
  std::vector<DelimitedRow> rows;
  DelimitedRow row;
  std::string field;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto at_field_end = [&](std::size_t k) {
    return k >= n || text[k] == separator || text[k] == '\n' || (text[k] == '\r' && (k + 1 >= n || text[k + 1] == '\n'));
  };
  const auto end_row = [&] {
    const bool blank = row.fields.size() == 1 && row.fields[0].empty();
    if (!blank) rows.push_back(std::move(row));
    row = DelimitedRow{};
  };
  row.line = line;
  while (i <= n) {
    // One field starting at i.
    field.clear();
    if (i < n && text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          // The pair is consumed together, or its second quote could end the field: "a"";b" gives
          // a";b.
          if (doubled_quotes && i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          // In "5" Zoll"; the quote after 5 is followed by a space and is kept.
          if (at_field_end(i + 1)) {
            ++i;
            break;
          }
        }
        if (text[i] == '\n') ++line;
        field += text[i++];
      }
    } else {
      while (!at_field_end(i)) field += text[i++];
    }
    row.fields.push_back(field);
    if (i >= n) {
      end_row();
      break;
    }
    if (text[i] == separator) {
      ++i;
      continue;
    }
    // A line end: CR LF or LF.
    i += text[i] == '\r' ? 2 : 1;
    ++line;
    end_row();
    row.line = line;
    // A line end that closes the text starts no further row; a separator there still yields an
    // empty last field, as the loop also runs at i == n.
    if (i >= n) break;
  }
  return rows;
}

}  // namespace musik
