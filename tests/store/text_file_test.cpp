/*
 * Checks the text file functions against real files, comparing raw bytes as well as parsed lines.
 * Reading is fed hand-made bytes, so it is tested apart from the writer. The last test arms a
 * global write fault and has to disarm it before it ends.
 */
#include "store/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "store/io_error.h"
#include "store/record_file.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadFileText;
using testing::WriteFileText;

class TextFileTest : public testing::TempDirTest {};

TEST_F(TextFileTest, WritesCrLfLinesAndReadsThemBack) {
  const std::vector<std::string> lines = {"erste", "", "M\xFCller"};
  WriteTextLines("t.txt", lines);
  EXPECT_EQ(ReadFileText("t.txt"), "erste\r\n\r\nM\xFCller\r\n");
  EXPECT_EQ(ReadTextLines("t.txt"), lines);
}

TEST_F(TextFileTest, LineEndings) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end after the last line adds no empty line. A lone \r stays inside a line but is
  // dropped at the end of the file.
  const Case cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\rb\r\n", {"a\rb"}},
      {"a\r", {"a"}},
  };
  for (const Case& c : cases) {
    WriteFileText("t.txt", c.bytes);
    EXPECT_EQ(ReadTextLines("t.txt"), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(TextFileTest, LongLinesAreCutTo255) {
  const std::string long_line(300, 'x');
  // The 45 characters beyond 255 are dropped, not carried into a fourth line.
  WriteFileText("t.txt", long_line + "\r\n" + std::string(255, 'y') + "\r\nz");
  const std::vector<std::string> lines = ReadTextLines("t.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], std::string(255, 'y'));
  EXPECT_EQ(lines[2], "z");
}

TEST_F(TextFileTest, MissingFileIsFileNotFound) {
  try {
    ReadTextLines("fehlt.txt");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldFile) {
  WriteTextLines("t.txt", {"alt"});
  // A count of 1 makes the next write call throw.
  InjectWriteFault(1, kDiskFull);
  try {
    WriteTextLines("t.txt", {"neu"});
    InjectWriteFault(0, 0);
    FAIL() << "no error";
  } catch (const IoError& e) {
    InjectWriteFault(0, 0);
    EXPECT_EQ(e.code(), kDiskFull);
  }
  EXPECT_EQ(ReadFileText("t.txt"), "alt\r\n");
  // One entry means t.txt alone, with no temporary file left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace musik
