/*
 * Converts between the Profile structure and its text lines, and supplies the choice lists for
 * classification and rating. Both number parsers share SplitNumberLine for the syntax and differ
 * in what they do with a number that is too large: one wraps, the other reports -1. Unusable
 * values in a profile are replaced rather than reported, so reading gives a usable layout and
 * switches even from damaged lines.
 */
#include "settings/profile.h"

#include <optional>
#include <string_view>

#include "store/cp1252.h"
#include "store/text_file.h"

namespace musik {

namespace {

// A number line split into its sign and digits: leading blanks (spaces, tabs) skipped, then an
// optional '+' or '-' and at least one decimal digit to the end of the line; nothing otherwise.
struct NumberLine {
  bool negative = false;
  std::string_view digits;
};

// "\t-12" gives negative with the digits "12", while "-" alone and "12 " give nothing. The digits
// are a view into `line`, so the caller's text must outlive the result.
std::optional<NumberLine> SplitNumberLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  NumberLine number;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) number.negative = line[i++] == '-';
  number.digits = line.substr(i);
  if (number.digits.empty()) return std::nullopt;
  for (const char c : number.digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return number;
}

}  // namespace

int16_t ParseProfileNumber(const std::string& line) {
  const std::optional<NumberLine> number = SplitNumberLine(line);
  if (!number) return 0;
  // Accumulating modulo 2^16 keeps exactly the low 16 bits of any length of number.
  uint16_t value = 0;
  for (const char c : number->digits) value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
  // Negation also wraps modulo 2^16: "-40000" becomes 65536 - 40000 = 25536, a positive result.
  if (number->negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

int32_t ParseProfilePosition(const std::string& line) {
  const std::optional<NumberLine> number = SplitNumberLine(line);
  if (!number) return 0;
  int64_t value = 0;
  for (const char c : number->digits) {
    value = value * 10 + (c - '0');
    // The limit is one above INT32_MAX so that "-2147483648" still gets through; the same digits
    // without the minus are turned into -1 by the test after the loop. Stopping here also keeps
    // the 64-bit value from overflowing on a long line.
    if (value > int64_t{INT32_MAX} + 1) return -1;  // beyond 32 bits, whatever follows
  }
  if (number->negative) value = -value;
  if (value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

Profile ReadProfile(const std::string& path) {
  std::vector<std::string> lines = ReadTextLines(path);
  // The resize also drops surplus lines and makes the indexes 1 to 6 valid. The heading in
  // lines[0] is not checked.
  lines.resize(7);  // missing lines read as empty
  Profile profile;
  profile.mus_path = Cp1252ToUtf8(lines[1]);
  profile.position = ParseProfilePosition(lines[2]);
  const int layout = ParseProfileNumber(lines[3]);
  // An empty or unreadable line parses as 0, which means layout 3 here and "off" for the switches
  // below, not the defaults of Profile.
  profile.list_layout = layout == 1 || layout == 2 ? layout : 3;
  profile.status_line = ParseProfileNumber(lines[4]) == 1;
  profile.colours = ParseProfileNumber(lines[5]) == 1;
  profile.carry_over = ParseProfileNumber(lines[6]) == 1;
  return profile;
}

// The order of the lines must match the indexes in ReadProfile.
void WriteProfile(const std::string& path, const Profile& profile) {
  const int layout = profile.list_layout == 1 || profile.list_layout == 2 ? profile.list_layout : 3;
  WriteTextLines(path, {
                           kProfileHeading,
                           Utf8ToCp1252(profile.mus_path),
                           std::to_string(profile.position),
                           std::to_string(layout),
                           profile.status_line ? "1" : "0",
                           profile.colours ? "1" : "0",
                           profile.carry_over ? "1" : "0",
                       });
}

std::vector<std::string> LoadChoiceList(const std::string& path) {
  std::vector<std::string> lines = ReadTextLines(path);
  // Erasing from an empty vector is undefined, hence the test for a file without lines.
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

const std::vector<std::string>& DefaultClassifications() {
  // A hex escape runs on through any following hex digit, so a new entry with a letter from a to f
  // right after one must be split into two literals.
  static const std::vector<std::string> choices = {
      "Blues", "Chanson", "Country", "Elektronische Musik", "Filmmusik", "Folk", "Funk", "Gospel", "Hip-Hop",
      "H\xF6rbuch", "Jazz", "Kinderlieder", "Klassik", "Latin", "Liedermacher", "Metal", "Musical", "Oper", "Pop",
      "Punk", "Reggae", "Rock", "Schlager", "Soul", "Volksmusik", "Weltmusik"};
  return choices;
}

const std::vector<std::string>& DefaultRatings() {
  // The order runs from best to worst, and the combo box is filled in this order.
  static const std::vector<std::string> choices = {"hervorragend", "sehr gut", "gut", "mittelm\xE4\xDFig", "schwach"};
  return choices;
}

}  // namespace musik
