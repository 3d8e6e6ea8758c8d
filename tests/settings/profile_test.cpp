/*
 * Checks how the profile is written and read back, down to the exact bytes, and how lists of
 * choices are loaded from text files. The profile is a text of seven lines ending in CR LF:
 * heading, database path, position, list layout and three switches. Tests either write a profile
 * and compare the bytes, or write the bytes by hand and check the values read. Damaged or missing
 * values must give a defined result, while a missing file raises IoError.
 */
#include "settings/profile.h"

#include <gtest/gtest.h>

#include "store/io_error.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadFileText;
using testing::WriteFileText;

// Inside musik, "testing" means musik::testing, where the support code lives, not the namespace of
// GoogleTest.
class ProfileTest : public testing::TempDirTest {
 protected:
  // A profile whose lines 3 to 7 are given; heading and path as usual.
  static void WriteProfileLines(const std::string& rest) {
    // Nothing is added after rest, so callers supply the line ends and can leave lines out.
    WriteFileText(kProfileFileName, std::string(kProfileHeading) + "\r\n/daten/jazz.MUS\r\n" + rest);
  }
};

TEST_F(ProfileTest, JazzExampleBytesAndRoundTrip) {
  const Profile jazz{.mus_path = "/daten/jazz.MUS",
                     .position = 11,
                     .list_layout = 2,
                     .status_line = false,
                     .colours = true,
                     .carry_over = false};
  WriteProfile(kProfileFileName, jazz);
  // The heading is spelt out here instead of using kProfileHeading, so a change to the constant
  // fails this test.
  EXPECT_EQ(ReadFileText(kProfileFileName),
            "Profildatei - Klangora Musik fuer Windows 2.0\r\n/daten/jazz.MUS\r\n11\r\n2\r\n0\r\n1\r\n0\r\n");
  EXPECT_EQ(ReadProfile(kProfileFileName), jazz);
}

TEST_F(ProfileTest, DefaultsRoundTripAndReplaceTheOldFile) {
  // The old file is longer than the new one and differs in each value, so bytes left over from it
  // would show in the comparison.
  WriteProfileLines("11\r\n2\r\n0\r\n1\r\n0\r\n");
  const Profile defaults;
  WriteProfile(kProfileFileName, defaults);
  EXPECT_EQ(ReadFileText(kProfileFileName), std::string(kProfileHeading) + "\r\n\r\n0\r\n1\r\n1\r\n0\r\n1\r\n");
  EXPECT_EQ(ReadProfile(kProfileFileName), defaults);
}

TEST_F(ProfileTest, PositionLine) {
  struct Case {
    std::string line;
    int32_t position;
  };
  // The whole decimal number; one that does not fit in 32 bits is -1, outside every database.
  const Case cases[] = {
      {"70000", 70000},      {"40000", 40000},   {"  12", 12},     {"\t12", 12},  {"0012", 12},
      {"+7", 7},             {"-1", -1},         {"-70000", -70000}, {"32767", 32767},
      {"32768", 32768},      {"65547", 65547},   {"200000", 200000}, {"2147483647", 2147483647},
      {"2147483648", -1},    {"4294967307", -1}, {"-2147483649", -1}, {"123456789012345678901234567890", -1},
      {"abc", 0},            {"", 0},            {"12x", 0},       {"12 ", 0},    {"1 2", 0},
      {"-", 0},              {"+", 0},           {"   ", 0},       {"$10", 0},
  };
  for (const Case& c : cases) {
    WriteProfileLines(c.line + "\r\n1\r\n1\r\n0\r\n1\r\n");
    // Values just past a power of two reveal truncation: 65547 cut to 16 bits and 4294967307 cut
    // to 32 bits would both become 11, a believable position.
    EXPECT_EQ(ReadProfile(kProfileFileName).position, c.position) << '"' << c.line << '"';
  }
}

TEST_F(ProfileTest, LayoutAndSwitchLines) {
  struct Case {
    // Layouts 1 and 2 are kept, and the other numbers tried here give 3. A switch is on when its
    // line reads as the number 1, so " 1" and "01" count, but "2", "-1" and "1x" do not.
    std::string lines;  // lines 4 to 7
    int layout;
    bool status_line, colours, carry_over;
  };
  const Case cases[] = {
      {"1\r\n1\r\n1\r\n1\r\n", 1, true, true, true},
      {"2\r\n0\r\n0\r\n0\r\n", 2, false, false, false},
      {"3\r\n 1\r\n2\r\n-1\r\n", 3, true, false, false},
      {"7\r\nja\r\n1x\r\n01\r\n", 3, false, false, true},
      {"0\r\n\r\n\r\n\r\n", 3, false, false, false},
  };
  for (const Case& c : cases) {
    WriteProfileLines("0\r\n" + c.lines);
    const Profile p = ReadProfile(kProfileFileName);
    EXPECT_EQ(p.list_layout, c.layout) << c.lines;
    EXPECT_EQ(p.status_line, c.status_line) << c.lines;
    EXPECT_EQ(p.colours, c.colours) << c.lines;
    EXPECT_EQ(p.carry_over, c.carry_over) << c.lines;
  }
}

TEST_F(ProfileTest, ShortProfileReadsMissingLinesAsZero) {
  WriteFileText(kProfileFileName, std::string(kProfileHeading) + "\r\n/daten/jazz.MUS\r\n");
  const Profile p = ReadProfile(kProfileFileName);
  EXPECT_EQ(p.mus_path, "/daten/jazz.MUS");
  EXPECT_EQ(p.position, 0);
  // A missing line counts as 0, which for the layout means 3. This differs from a default Profile,
  // which has layout 1 and two switches on.
  EXPECT_EQ(p.list_layout, 3);
  EXPECT_FALSE(p.status_line);
  EXPECT_FALSE(p.colours);
  EXPECT_FALSE(p.carry_over);

  WriteFileText(kProfileFileName, "");
  EXPECT_EQ(ReadProfile(kProfileFileName).mus_path, "");
}

TEST_F(ProfileTest, UmlautPathIsStoredAsCp1252) {
  const Profile p{.mus_path = "/daten/M\u00fcller.MUS"};
  WriteProfile(kProfileFileName, p);
  const std::string text = ReadFileText(kProfileFileName);
  // The ü is a single byte in the file. The line ends around the path make sure that the whole
  // line matches, not just part of it.
  EXPECT_NE(text.find("\r\n/daten/M\xFCller.MUS\r\n"), std::string::npos);
  EXPECT_EQ(ReadProfile(kProfileFileName).mus_path, "/daten/M\u00fcller.MUS");
}

TEST_F(ProfileTest, LongPathIsCutTo255) {
  WriteFileText(kProfileFileName, std::string(kProfileHeading) + "\r\n" + std::string(300, 'a') + "\r\n5\r\n");
  const Profile p = ReadProfile(kProfileFileName);
  EXPECT_EQ(p.mus_path, std::string(255, 'a'));
  // The 45 characters cut off must be skipped with their line. If they were read as the next line,
  // the position would be 0, not 5.
  EXPECT_EQ(p.position, 5);
}

TEST_F(ProfileTest, MissingProfileIsFileNotFound) {
  try {
    ReadProfile(kProfileFileName);
    // Reached when nothing was thrown; without it a silent return would pass.
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST_F(ProfileTest, ChoiceListSkipsHeadingAndKeepsEmptyLines) {
  WriteFileText("klassi.txt", "Klassifizierungen\r\nJazz\r\nKlassik\r\n\r\n");
  // The final CR LF ends a line and does not begin another, so the blank line gives one empty
  // entry, not two.
  EXPECT_EQ(LoadChoiceList("klassi.txt"), (std::vector<std::string>{"Jazz", "Klassik", ""}));

  WriteFileText("spezi.txt", "Bewertungen\r\nsehr gut\r\n\r\nH\xF6rtipp");
  // A last line without a line end still counts. Its byte F6 comes back as it is, unlike the
  // profile's path, which is converted.
  EXPECT_EQ(LoadChoiceList("spezi.txt"), (std::vector<std::string>{"sehr gut", "", "H\xF6rtipp"}));

  WriteFileText("spezi.txt", "Bewertungen\r\n");
  EXPECT_TRUE(LoadChoiceList("spezi.txt").empty());
}

TEST_F(ProfileTest, MissingChoiceListIsFileNotFound) {
  try {
    LoadChoiceList("klassi.txt");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

}  // namespace
}  // namespace musik
