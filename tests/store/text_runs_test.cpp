#include "store/text_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace musik::testing {
namespace {

std::string TextOf(const TextRuns& runs) { return std::string(runs.data(), runs.size()); }

// Small blocks and blocks of huge pages alike keep every byte appended, through growing,
// shrinking and moving.
TEST(TextRunsTest, KeepsTheBytesAppendedWhateverTheSizeOfTheBlock) {
  for (const std::size_t count : {std::size_t{3}, std::size_t{200000}}) {
    SCOPED_TRACE(count);
    std::string expected;
    TextRuns runs;
    runs.Append("");  // nothing to append, nothing reserved
    EXPECT_EQ(runs.size(), 0u);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string text = "Titel " + std::to_string(i) + ";";
      runs.Append(text);
      expected += text;
    }
    EXPECT_EQ(TextOf(runs), expected);
    runs.ShrinkToFit();
    EXPECT_EQ(TextOf(runs), expected);
    EXPECT_GE(runs.capacity(), runs.size());
    TextRuns moved = std::move(runs);
    EXPECT_EQ(TextOf(moved), expected);
    EXPECT_EQ(runs.size(), 0u);
  }
}

// A short text is taken with its own length only, though a fixed number of bytes is copied.
TEST(TextRunsTest, AShortTextTakesItsLengthInTheReservedRoom) {
  for (const std::size_t reserved : {std::size_t{256}, std::size_t{8} << 20}) {
    SCOPED_TRACE(reserved);
    const std::string field = "Tonhaus" + std::string(TextRuns::kShortText, 'x');
    TextRuns runs;
    runs.Reserve(reserved);
    char* at = TextRuns::PutShort(runs.end(), std::string_view(field).substr(0, 7));
    *at++ = ';';
    at = TextRuns::PutShort(at, std::string_view(field).substr(0, 3));
    runs.Extend(static_cast<std::size_t>(at - runs.end()));
    EXPECT_EQ(TextOf(runs), "Tonhaus;Ton");
    runs.ShrinkToFit();
    EXPECT_EQ(TextOf(runs), "Tonhaus;Ton");
  }
}

}  // namespace
}  // namespace musik::testing
