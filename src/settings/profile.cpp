#include "settings/profile.h"

#include "store/cp1252.h"
#include "store/text_file.h"

namespace musik {

int16_t ParseProfileNumber(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  if (i == line.size()) return 0;
  // Accumulating modulo 2^16 keeps exactly the low 16 bits of any length of number.
  uint16_t value = 0;
  for (; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(line[i] - '0'));
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

int32_t ParseProfilePosition(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  if (i == line.size()) return 0;
  int64_t value = 0;
  bool too_large = false;
  for (; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    if (!too_large) value = value * 10 + (line[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) too_large = true;
  }
  if (negative) value = -value;
  if (too_large || value > INT32_MAX || value < INT32_MIN) return -1;
  return static_cast<int32_t>(value);
}

Profile ReadProfile(const std::string& path) {
  std::vector<std::string> lines = ReadTextLines(path);
  lines.resize(7);  // missing lines read as empty
  Profile profile;
  profile.mus_path = Cp1252ToUtf8(lines[1]);
  profile.position = ParseProfilePosition(lines[2]);
  const int layout = ParseProfileNumber(lines[3]);
  profile.list_layout = layout == 1 || layout == 2 ? layout : 3;
  profile.status_line = ParseProfileNumber(lines[4]) == 1;
  profile.colours = ParseProfileNumber(lines[5]) == 1;
  profile.carry_over = ParseProfileNumber(lines[6]) == 1;
  return profile;
}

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
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

const std::vector<std::string>& DefaultClassifications() {
  static const std::vector<std::string> choices = {
      "Blues", "Chanson", "Country", "Elektronische Musik", "Filmmusik", "Folk", "Funk", "Gospel", "Hip-Hop",
      "H\xF6rbuch", "Jazz", "Kinderlieder", "Klassik", "Latin", "Liedermacher", "Metal", "Musical", "Oper", "Pop",
      "Punk", "Reggae", "Rock", "Schlager", "Soul", "Volksmusik", "Weltmusik"};
  return choices;
}

const std::vector<std::string>& DefaultRatings() {
  static const std::vector<std::string> choices = {"hervorragend", "sehr gut", "gut", "mittelm\xE4\xDFig", "schwach"};
  return choices;
}

}  // namespace musik
