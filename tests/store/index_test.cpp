#include "store/index.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "store/io_error.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;

class IndexTest : public testing::TempDirTest {
 protected:
  // An index of `entries`, LastIndex `last_index` (the entries after it are stale records).
  void MakeIndex(const std::vector<IndexEntry>& entries, int32_t last_index) {
    testing::WriteBytes(db_.idx, Encoded(entries));
    WriteLastIndex(db_, last_index, true);
  }
  void MakeIndex(const std::vector<IndexEntry>& entries) {
    MakeIndex(entries, static_cast<int32_t>(entries.size()) - 1);
  }

  // The .IDX file's bytes as they must be for exactly these entries.
  static std::vector<uint8_t> Encoded(const std::vector<IndexEntry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * IndexEntry::kSize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EncodeIndexEntry(entries[i], std::span<uint8_t, IndexEntry::kSize>(bytes.data() + i * IndexEntry::kSize,
                                                                          IndexEntry::kSize));
    }
    return bytes;
  }

  CardDatabase db_ = DatabasePathsFor("samml.MUS");
};

const std::vector<IndexEntry> kThree = {{"Adagio", 0}, {"Blues", 1}, {"Zugabe", 2}};

TEST(CompareKeysTest, ByteOrderWithPrefixFirst) {
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {"Rock", "Rock 2", -1},    // a prefix sorts first
      {"Rock 2", "RockX", -1},   // blank 32 before X 88
      {"Zugabe", "adagio", -1},  // every capital before every small letter
      {"zz", "\xC4gypten", -1},  // umlauts (196) after z
      {"\xDF", "\xC4", 1},       // 223 after 196: unsigned bytes
      {"Blues", "Blues", 0},
      {"", "A", -1},
      {"B", "Ab", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareKeys(c.a, c.b), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(CompareKeys(c.b, c.a), -c.expected) << c.b << " / " << c.a;
  }
}

TEST_F(IndexTest, InsertPositionsAmongThreeKeys) {
  MakeIndex(kThree);
  const std::pair<std::string, int32_t> cases[] = {
      {"Blues", 2},  // after the equal key
      {"Ballade", 1}, {"Zz", 3}, {"adagio", 3}, {"\xC4gypten", 3}, {"ABBA", 0},
  };
  for (const auto& [key, position] : cases) EXPECT_EQ(FindInsertPosition(db_, key), position) << key;
}

TEST_F(IndexTest, InsertPositionIgnoresStaleRecordsAfterLastIndex) {
  MakeIndex({{"Adagio", 0}, {"Zugabe", 1}, {"Blues", 2}}, 0);  // two stale records
  EXPECT_EQ(FindInsertPosition(db_, "Blues"), 1);
}

TEST_F(IndexTest, WithoutFilesPositionAndNumberAreZero) {
  EXPECT_EQ(FindInsertPosition(db_, "Adagio"), 0);
  EXPECT_EQ(NextFreeRecordNumber(db_), 0);
}

TEST_F(IndexTest, MissingIndexBesideTagIsNotFound) {
  WriteLastIndex(db_, 0, true);
  try {
    FindInsertPosition(db_, "Adagio");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST_F(IndexTest, NextFreeRecordNumberAboveHighestValidEntry) {
  struct Case {
    std::vector<int32_t> numbers;
    int32_t last_index;
    int32_t expected;
  };
  const Case cases[] = {
      {{0, 4, 2}, 2, 5},
      {{0}, 0, 1},         // the highest starts at 0
      {{0, 4, 2, 9}, 2, 5},  // a stale record after LastIndex does not count
      {{-7, 3}, 1, 4},
  };
  for (const Case& c : cases) {
    std::vector<IndexEntry> entries;
    for (int32_t n : c.numbers) entries.push_back({"T" + std::to_string(n), n});
    MakeIndex(entries, c.last_index);
    EXPECT_EQ(NextFreeRecordNumber(db_), c.expected) << c.numbers.size() << " entries";
  }
}

TEST_F(IndexTest, NextFreeRecordNumberOverManyBlocks) {
  // More entries than one block read holds; the highest sits in a later block.
  std::vector<IndexEntry> entries;
  for (int32_t i = 0; i < 10000; ++i) entries.push_back({"K", i == 9000 ? 123456 : i});
  MakeIndex(entries);
  EXPECT_EQ(NextFreeRecordNumber(db_), 123457);
  EXPECT_EQ(FindInsertPosition(db_, "K"), 10000);
  EXPECT_EQ(FindInsertPosition(db_, "A"), 0);
}

TEST_F(IndexTest, ShortIndexIsReadPastEnd) {
  MakeIndex(kThree, 5);
  try {
    NextFreeRecordNumber(db_);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kReadPastEof);
  }
}

TEST_F(IndexTest, InsertAtEndAppendsAndAtStartShiftsAll) {
  struct Case {
    int32_t position;
    std::vector<IndexEntry> expected;
  };
  const Case cases[] = {
      {3, {{"Adagio", 0}, {"Blues", 1}, {"Zugabe", 2}, {"Zz", 7}}},
      {0, {{"Zz", 7}, {"Adagio", 0}, {"Blues", 1}, {"Zugabe", 2}}},
      {1, {{"Adagio", 0}, {"Zz", 7}, {"Blues", 1}, {"Zugabe", 2}}},
  };
  for (const Case& c : cases) {
    MakeIndex(kThree);
    InsertIndexEntry(db_, c.position, "Zz", 7);
    EXPECT_EQ(ReadBytes(db_.idx), Encoded(c.expected)) << "at " << c.position;
    EXPECT_EQ(ReadLastIndex(db_), 2) << "the caller updates LastIndex";
  }
}

TEST_F(IndexTest, InsertDropsStaleRecordsAndCutsKey) {
  MakeIndex({{"Adagio", 0}, {"Blues", 1}, {"Zugabe", 2}, {"Stale", 3}, {"Stale", 4}}, 1);
  const std::string long_key(60, 'M');
  InsertIndexEntry(db_, 1, long_key, 5);
  EXPECT_EQ(ReadBytes(db_.idx), Encoded({{"Adagio", 0}, {std::string(50, 'M'), 5}, {"Blues", 1}}));
}

TEST_F(IndexTest, InsertStoresKeysInCleanForm) {
  // Bytes after a key's text and a length byte above 50 are not carried into the new file.
  MakeIndex({{"Blues", 1}});
  std::vector<uint8_t> bytes = ReadBytes(db_.idx);
  bytes[20] = 0xAB;  // after the five characters of "Blues"
  std::vector<uint8_t> damaged = Encoded({{std::string(50, 'Q'), 2}});
  damaged[0] = 200;
  bytes.insert(bytes.end(), damaged.begin(), damaged.end());
  testing::WriteBytes(db_.idx, bytes);
  WriteLastIndex(db_, 1, false);
  InsertIndexEntry(db_, 0, "Adagio", 3);
  EXPECT_EQ(ReadBytes(db_.idx), Encoded({{"Adagio", 3}, {"Blues", 1}, {std::string(50, 'Q'), 2}}));
}

// Every key length, with every byte of the 50 after the length byte set: the rewrite keeps
// the key's bytes and zeroes the rest, also at the word boundaries of the clean-up.
TEST_F(IndexTest, InsertZeroesTheBytesAfterAKeyOfEveryLength) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> expected = Encoded({{"", 99}});
  for (int length = 0; length <= 51; ++length) {
    std::vector<uint8_t> record = Encoded({{std::string(50, 'Q'), length}});
    record[0] = static_cast<uint8_t>(length == 51 ? 255 : length);
    bytes.insert(bytes.end(), record.begin(), record.end());
    const std::vector<uint8_t> clean = Encoded({{std::string(std::min(length, 50), 'Q'), length}});
    expected.insert(expected.end(), clean.begin(), clean.end());
  }
  MakeIndex({{"", 0}});
  testing::WriteBytes(db_.idx, bytes);
  WriteLastIndex(db_, 51, false);
  InsertIndexEntry(db_, 0, "", 99);
  EXPECT_EQ(ReadBytes(db_.idx), expected);
}

TEST_F(IndexTest, RemoveFirstOfThreeKeepsLengthAndLowersLastIndex) {
  MakeIndex(kThree);
  RemoveIndexEntry(db_, 0);
  EXPECT_EQ(ReadBytes(db_.idx), Encoded({{"Blues", 1}, {"Zugabe", 2}, {"Zugabe", 2}}));
  EXPECT_EQ(ReadBytes(db_.tag), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(IndexTest, RemoveOverManyBlocksMovesEveryLaterEntry) {
  std::vector<IndexEntry> entries;
  for (int32_t i = 0; i < 9000; ++i) entries.push_back({"K" + std::to_string(100000 + i), i});
  MakeIndex(entries);
  RemoveIndexEntry(db_, 10);
  std::vector<IndexEntry> expected = entries;
  expected.erase(expected.begin() + 10);
  expected.push_back(entries.back());
  EXPECT_EQ(ReadBytes(db_.idx), Encoded(expected));
  EXPECT_EQ(ReadLastIndex(db_), 8998);
}

}  // namespace
}  // namespace musik
