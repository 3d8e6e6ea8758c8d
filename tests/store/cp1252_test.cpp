#include "store/cp1252.h"

#include <gtest/gtest.h>

namespace musik {
namespace {

// The bytes 0x80..0x9F of code page 1252 and their code points; the five bytes the code page
// leaves undefined stand for the code points of the same value.
constexpr char32_t kHighBytes[32] = {
    0x20AC,  // 0x80 €
    0x0081,  // 0x81 undefined
    0x201A,  // 0x82 ‚
    0x0192,  // 0x83 ƒ
    0x201E,  // 0x84 „
    0x2026,  // 0x85 …
    0x2020,  // 0x86 †
    0x2021,  // 0x87 ‡
    0x02C6,  // 0x88 ˆ
    0x2030,  // 0x89 ‰
    0x0160,  // 0x8A Š
    0x2039,  // 0x8B ‹
    0x0152,  // 0x8C Œ
    0x008D,  // 0x8D undefined
    0x017D,  // 0x8E Ž
    0x008F,  // 0x8F undefined
    0x0090,  // 0x90 undefined
    0x2018,  // 0x91 ‘
    0x2019,  // 0x92 ’
    0x201C,  // 0x93 “
    0x201D,  // 0x94 ”
    0x2022,  // 0x95 •
    0x2013,  // 0x96 –
    0x2014,  // 0x97 —
    0x02DC,  // 0x98 ˜
    0x2122,  // 0x99 ™
    0x0161,  // 0x9A š
    0x203A,  // 0x9B ›
    0x0153,  // 0x9C œ
    0x009D,  // 0x9D undefined
    0x017E,  // 0x9E ž
    0x0178,  // 0x9F Ÿ
};

TEST(Cp1252Test, EveryByteFrom0x80To0x9FBothWays) {
  for (int i = 0; i < 32; ++i) {
    const auto byte = static_cast<unsigned char>(0x80 + i);
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << i + 0x80);
    EXPECT_EQ(Cp1252ToUnicode(byte), kHighBytes[i]);
    EXPECT_EQ(UnicodeToCp1252(kHighBytes[i]), byte);
  }
}

}  // namespace
}  // namespace musik
