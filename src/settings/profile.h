// The settings profile "zavur20.pro" and the choice-list files "klassi.txt"/"spezi.txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musik {

inline constexpr char kProfileFileName[] = "zavur20.pro";
inline constexpr char kProfileHeading[] = "Profildatei - Klangora Musik fuer Windows 2.0";

// The settings that survive from one run to the next. The defaults are the main window's
// design state, used when there is no profile.
struct Profile {
  std::string mus_path;   // .MUS path of the open database, UTF-8 (file-system form)
  int32_t position = 0;   // CurrentPosition
  int list_layout = 1;    // ListLayout: 1, 2 or 3
  bool status_line = true;
  bool colours = false;
  bool carry_over = true;

  bool operator==(const Profile&) const = default;
};

// A number line of the profile. Leading blanks (spaces, tabs) are skipped, then an optional
// '+' or '-' and at least one decimal digit must run to the end of the line; anything else
// (an empty line, trailing characters, trailing blanks included) is not a number and gives 0.
// Only the low 16 bits of the number count, read as a signed value, however many digits it
// has: "70000" gives 4464, "40000" gives -25536, "65547" and "4294967307" give 11.
int16_t ParseProfileNumber(const std::string& line);

// The position line: the whole decimal number, with the same rules for blanks, sign and what
// is not a number (0). A number that does not fit in 32 bits gives -1, a position outside every
// database: the start then shows the first card, as for any position outside 0..LastIndex.
int32_t ParseProfilePosition(const std::string& line);

// Reads the seven lines of the profile; missing lines read as empty. Line 3 is read with
// ParseProfilePosition, lines 4 to 7 with ParseProfileNumber; the path is converted from code
// page 1252 to UTF-8.
Profile ReadProfile(const std::string& path);

// Creates or replaces the profile with its seven lines: heading, path (as code page 1252),
// position, "1"/"2"/"3" (any layout other than 1 or 2 is written as "3"), then "1"/"0" for
// the status line, colours and carry-over.
void WriteProfile(const std::string& path, const Profile& profile);

// The choices of a choice-list file: every line after the heading line, empty lines
// included, in file order, as code page 1252 bytes.
std::vector<std::string> LoadChoiceList(const std::string& path);

// The choices the program brings for a working directory without choice-list files: German
// genres for the Klassifizierung ("klassi.txt"), ratings for the Bewertung ("spezi.txt"),
// as code page 1252 bytes. Nothing is written for them.
const std::vector<std::string>& DefaultClassifications();
const std::vector<std::string>& DefaultRatings();

}  // namespace musik
