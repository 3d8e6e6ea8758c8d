/*
 * Pins the byte layout of the card, track list and index entry records by encoding values and
 * checking single bytes at fixed offsets, then decoding them again. A text is stored as a length
 * byte followed by its characters, and numbers stand low byte first. Encoding cuts a text that is
 * too long, while decoding limits damaged lengths and counts to what the record can hold.
 */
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
  // The buffer is filled with 0xEE beforehand, so a zero found afterwards, as in the length bytes
  // of the empty fields, must have been written by the encoder.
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

namespace musik {
namespace {

TEST(CardRecordTest, TextsAreCutToTheirCapacity) {
  CardRecord card;
  card[CardField::Titel] = std::string(60, 'T');
  card[CardField::Jahr] = "19901";
  card[CardField::Bemerkung] = std::string(250, 'b');
  std::array<uint8_t, CardRecord::kSize> bytes{};
  EncodeCard(card, bytes);
  const CardRecord back = DecodeCard(bytes);
  EXPECT_EQ(back[CardField::Titel], std::string(50, 'T'));
  EXPECT_EQ(back[CardField::Jahr], "1990");
  EXPECT_EQ(back[CardField::Bemerkung], std::string(200, 'b'));
  // The length byte holds the length after the cut, 50 and not 60, so it agrees with the
  // characters stored.
  EXPECT_EQ(bytes[2], 50);
  EXPECT_EQ(bytes[187], 200);
}

TEST(CardRecordTest, DamagedLengthBytesAreClampedAndTrailingBytesIgnored) {
  std::array<uint8_t, CardRecord::kSize> bytes{};
  bytes.fill('x');
  bytes[0] = 2;
  bytes[1] = 0;
  for (int f = 0; f < static_cast<int>(kCardFieldCount); ++f) {
    bytes[CardFieldLayout(static_cast<CardField>(f)).offset] = 255;  // above every capacity
  }
  // Must follow the loop, which also sets this length byte to 255.
  bytes[156] = 2;  // Jahr: two characters, the rest of the field is garbage
  const CardRecord card = DecodeCard(bytes);
  EXPECT_EQ(card.marked, 2);
  EXPECT_EQ(card[CardField::Titel].size(), 50u);
  EXPECT_EQ(card[CardField::Klassifizierung].size(), 25u);
  EXPECT_EQ(card[CardField::Jahr], "xx");
  EXPECT_EQ(card[CardField::Bemerkung].size(), 200u);
}

TEST(TrackListRecordTest, RowsStandAtTheirOffsetsAndTheCountIsClamped) {
  TrackListRecord list;
  list.row_count = 2;
  list.row(1) = {"Intro", "Tonhaus", "4:35 min"};
  // Row 100 lies beyond the row count of 2 but is encoded all the same; its title starts at 2 + 99
  // * 26 = 2576.
  list.row(100) = {"Letzter", "X", "1:00"};
  std::vector<uint8_t> bytes(TrackListRecord::kSize, 0xEE);
  EncodeTrackList(list, std::span<uint8_t, TrackListRecord::kSize>(bytes.data(), TrackListRecord::kSize));
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[2], 5);
  EXPECT_EQ(bytes[2602], 7);
  EXPECT_EQ(bytes[5202], 5);
  // "4:35 min" has eight characters and is cut to five, which keeps the blank.
  EXPECT_EQ(std::string(bytes.begin() + 5203, bytes.begin() + 5208), "4:35 ");
  EXPECT_EQ(bytes[2 + 99 * 26], 7);
  EXPECT_EQ(bytes[5202 + 99 * 6], 4);

  struct Case {
    int16_t stored;
    int expected;
  };
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{100, 100}, Case{101, 100}, Case{30000, 100}}) {
    // Overwrites just the two count bytes; the rows stay as encoded above.
    PutInt16(bytes.data(), c.stored);
    const auto back = DecodeTrackList(std::span<const uint8_t, TrackListRecord::kSize>(bytes.data(), bytes.size()));
    EXPECT_EQ(back.row_count, c.expected) << c.stored;
  }
}

TEST(IndexEntryTest, KeyAndRecordNumberAtTheirOffsets) {
  std::array<uint8_t, IndexEntry::kSize> bytes{};
  EncodeIndexEntry({"Blues", 0x01020304}, bytes);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 6), "Blues");
  EXPECT_EQ(bytes[51], 4);
  EXPECT_EQ(bytes[52], 3);
  EXPECT_EQ(bytes[53], 2);
  EXPECT_EQ(bytes[54], 1);
  // A negative number must survive the round trip, so the four bytes are read back as signed.
  EncodeIndexEntry({"x", -2}, bytes);
  EXPECT_EQ(DecodeIndexEntry(bytes).record_number, -2);
}

}  // namespace
}  // namespace musik
