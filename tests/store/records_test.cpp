#include "store/records.h"

#include <gtest/gtest.h>

#include <array>

namespace musik {
namespace {

TEST(CardRecordTest, SommerliederTonhausBytes) {
  CardRecord card;
  card[CardField::Titel] = "Sommerlieder";
  card[CardField::Herausgeber] = "Tonhaus";
  std::array<uint8_t, CardRecord::kSize> bytes{};
  bytes.fill(0xEE);
  EncodeCard(card, bytes);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 12);
  EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 15), "Sommerlieder");
  EXPECT_EQ(bytes[53], 7);
  EXPECT_EQ(std::string(bytes.begin() + 54, bytes.begin() + 61), "Tonhaus");
  for (int offset : {104, 130, 156, 161, 169, 178, 187}) EXPECT_EQ(bytes[offset], 0) << offset;
  EXPECT_EQ(DecodeCard(bytes), card);
}

}  // namespace
}  // namespace musik
