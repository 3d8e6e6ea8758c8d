/*
 * Tests storing new and edited cards directly on the four database files, without the form.
 * StoreNewCard writes the card, its track list, the index and the .TAG file, and returns the
 * card's position in the index, which may differ from its record number. StoreEditedCard rewrites
 * one record and returns it as stored. Several tests make a chosen write fail with
 * InjectWriteFault and then compare the files with their earlier bytes; the fault has to be reset
 * with zeros before the next normal save.
 */
#include "cards/card_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadBytes;
using Fields = std::array<std::string, kCardFieldCount>;

Fields TitleOnly(const std::string& title) {
  Fields f;
  f[0] = title;
  return f;
}

class CardSaveTest : public testing::TempDirTest {
 protected:
  // Reads positions 0 up to and including the last index from the .TAG file, so an entry beyond
  // that is not seen.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int32_t p = 0; p <= ReadLastIndex(db_); ++p) keys.push_back(ReadIndexEntry(db_, p).key);
    return keys;
  }
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared. A
    // leftover temporary file would show up as an extra name.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Only works out the four paths; no file exists until a test stores something.
  CardDatabase db_ = DatabasePathsFor(Path("jazz.MUS"));
};

TEST_F(CardSaveTest, FirstCardCreatesTheFourFiles) {
  EXPECT_EQ(StoreNewCard(db_, TitleOnly("Sommerlieder")), 0);

  const std::vector<uint8_t> mus = ReadBytes(db_.mus);
  ASSERT_EQ(mus.size(), 388u);
  EXPECT_EQ(mus[0], 0);
  EXPECT_EQ(mus[1], 0);
  // "\x0C" is the length byte 12. The escape ends there only because S is no hex digit; a title
  // starting with A to F would be read as part of it.
  EXPECT_EQ(std::string(mus.begin() + 2, mus.begin() + 15), "\x0CSommerlieder");
  // These are the length bytes of the other eight fields, all empty. Each offset is the one before
  // plus that field's capacity plus 1, as in 104 + 25 + 1 = 130. The last field ends at 187 + 1 +
  // 200 = 388, the record size.
  for (int offset : {53, 104, 130, 156, 161, 169, 178, 187}) EXPECT_EQ(mus[offset], 0) << offset;

  const std::vector<uint8_t> dat = ReadBytes(db_.dat);
  ASSERT_EQ(dat.size(), 5802u);
  EXPECT_EQ(dat[0], 0);
  EXPECT_EQ(dat[1], 0);

  const std::vector<uint8_t> idx = ReadBytes(db_.idx);
  ASSERT_EQ(idx.size(), 55u);
  // The span has a fixed size of 55, so the size must be asserted before it is built.
  EXPECT_EQ(DecodeIndexEntry(std::span<const uint8_t, 55>(idx.data(), 55)), (IndexEntry{"Sommerlieder", 0}));

  EXPECT_EQ(ReadBytes(db_.tag), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"jazz.DAT", "jazz.IDX", "jazz.MUS", "jazz.TAG"}));
}

TEST_F(CardSaveTest, NewCardsTakeTheirPlaceInTitleOrder) {
  EXPECT_EQ(StoreNewCard(db_, TitleOnly("Adagio")), 0);
  EXPECT_EQ(StoreNewCard(db_, TitleOnly("Zauberfl\xF6te")), 1);
  // Returns position 1, between the two stored titles, while the card itself goes into record 2,
  // the next free one.
  EXPECT_EQ(StoreNewCard(db_, TitleOnly("Blues")), 1);
  EXPECT_EQ(ReadLastIndex(db_), 2);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Blues", "Zauberfl\xF6te"}));
  EXPECT_EQ(ReadIndexEntry(db_, 1).record_number, 2);
  EXPECT_EQ(ReadCard(db_, 2)[CardField::Titel], "Blues");

  // Keys compare by byte value: 'a' is 97 and 'Z' is 90, so "adagio" goes last, to position 3.
  EXPECT_EQ(StoreNewCard(db_, TitleOnly("adagio")), 3);  // small letters after every capital
  EXPECT_EQ(ReadBytes(db_.idx).size(), 4u * 55u);
}

TEST_F(CardSaveTest, FieldsAreCutToTheirCapacities) {
  Fields f;
  const std::size_t lengths[kCardFieldCount] = {60, 55, 30, 30, 5, 9, 10, 10, 250};
  // Every field is filled with its own letter, so text running over into the next field would be
  // noticed.
  for (std::size_t i = 0; i < kCardFieldCount; ++i) f[i] = std::string(lengths[i], static_cast<char>('a' + i));
  StoreNewCard(db_, f);
  const CardRecord card = ReadCard(db_, 0);
  const std::size_t capacities[kCardFieldCount] = {50, 50, 25, 25, 4, 7, 8, 8, 200};
  for (std::size_t i = 0; i < kCardFieldCount; ++i) {
    EXPECT_EQ(card.fields[i], std::string(capacities[i], static_cast<char>('a' + i))) << i;
  }
  EXPECT_EQ(ReadIndexEntry(db_, 0).key, std::string(50, 'a'));
  StoreNewCard(db_, TitleOnly(std::string(60, 'b')));  // through the insertion this time
  EXPECT_EQ(ReadIndexEntry(db_, 1).key, std::string(50, 'b'));
}

TEST_F(CardSaveTest, NewCardOverwritesADeletedCardUnmarkedAndWithoutTracks) {
  // Record 1 belongs to a deleted card: marked, with tracks, no longer in the index.
  StoreNewCard(db_, TitleOnly("Adagio"));
  CardRecord old;
  old.marked = 1;
  old[CardField::Titel] = "Weg";
  // Writes record 1 without touching the index or the .TAG file. The last index is still 0, so the
  // next new card goes to record 0 + 1 = 1, on top of this one.
  WriteCard(db_, 1, old, false);
  TrackListRecord tracks;
  tracks.row_count = 2;
  tracks.row(1) = {"Eins", "Band", "3:00"};
  WriteTrackList(db_, 1, tracks, false);

  Fields f = TitleOnly("Blues");
  f[8] = "neu";
  EXPECT_EQ(StoreNewCard(db_, f), 1);
  EXPECT_EQ(ReadIndexEntry(db_, 1).record_number, 1);
  CardRecord expected;
  expected.fields = f;
  EXPECT_EQ(ReadCard(db_, 1), expected);
  EXPECT_EQ(ReadTrackList(db_, 1), TrackListRecord{});
  // Still two records, so the old one was overwritten and nothing was appended.
  EXPECT_EQ(ReadBytes(db_.mus).size(), 2u * 388u);
}

TEST_F(CardSaveTest, FailedWriteLeavesTheFourFilesAsTheyWere) {
  StoreNewCard(db_, TitleOnly("Adagio"));
  StoreNewCard(db_, TitleOnly("Zugabe"));
  const std::vector<std::vector<uint8_t>> before = {ReadBytes(db_.mus), ReadBytes(db_.idx), ReadBytes(db_.tag),
                                                    ReadBytes(db_.dat)};
  const std::vector<std::string> files = FilesInDir();
  // Every write of the save in turn fails as on a full disk, the .TAG update last of all.
  int fault = 1;
  for (;; ++fault) {
    InjectWriteFault(fault, kDiskFull);
    const int code = testing::IoCodeOf([&] { StoreNewCard(db_, TitleOnly("Blues")); });
    InjectWriteFault(0, 0);
    // Once the fault number is higher than the number of writes, the save succeeds and the loop
    // ends. That last pass is also the successful retry checked below.
    if (code == 0) break;
    EXPECT_EQ(code, kDiskFull) << fault;
    const std::vector<std::vector<uint8_t>> after = {ReadBytes(db_.mus), ReadBytes(db_.idx), ReadBytes(db_.tag),
                                                     ReadBytes(db_.dat)};
    EXPECT_EQ(after, before) << "write " << fault;
    EXPECT_EQ(FilesInDir(), files) << "write " << fault;
  }
  EXPECT_GT(fault, 4);  // the card, its track list, the index and the .TAG were each tried
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Blues", "Zugabe"}));
  // The retry after the failures stored the card once, at the next free record.
  EXPECT_EQ(ReadIndexEntry(db_, 1).record_number, 2);
  EXPECT_EQ(ReadBytes(db_.mus).size(), 3u * 388u);
}

TEST_F(CardSaveTest, FirstCardOnAFullDiskLeavesNoFile) {
  for (int fault = 1; fault <= 4; ++fault) {
    InjectWriteFault(fault, kDiskFull);
    EXPECT_EQ(testing::IoCodeOf([&] { StoreNewCard(db_, TitleOnly("Adagio")); }), kDiskFull) << fault;
    InjectWriteFault(0, 0);
    // The first card has no earlier files to go back to, so a failed save must remove those it has
    // already created.
    EXPECT_TRUE(FilesInDir().empty()) << "write " << fault;
  }
  EXPECT_EQ(StoreNewCard(db_, TitleOnly("Adagio")), 0);
  EXPECT_EQ(ReadBytes(db_.tag), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(CardSaveTest, MissingFileBesideAnIndexIsNotFoundAndNothingIsWritten) {
  // The index is left out of this list, because the case is a database that has an index but lacks
  // one of its other files.
  for (const std::string* missing : {&db_.tag, &db_.mus, &db_.dat}) {
    StoreNewCard(db_, TitleOnly("Adagio"));
    StoreNewCard(db_, TitleOnly("Blues"));
    std::filesystem::remove(*missing);
    const std::vector<std::vector<uint8_t>> before = {ReadBytes(db_.mus), ReadBytes(db_.idx), ReadBytes(db_.tag),
                                                      ReadBytes(db_.dat)};
    EXPECT_EQ(testing::IoCodeOf([&] { StoreNewCard(db_, TitleOnly("Zugabe")); }), kFileNotFound) << *missing;
    const std::vector<std::vector<uint8_t>> after = {ReadBytes(db_.mus), ReadBytes(db_.idx), ReadBytes(db_.tag),
                                                     ReadBytes(db_.dat)};
    EXPECT_EQ(after, before) << *missing;  // record 0 is still the card "Adagio"
    EXPECT_FALSE(std::filesystem::exists(*missing)) << *missing;
    // Clears the directory for the next pass, whose first save has to create all files again.
    // Removing the file that is already gone is no error.
    for (const std::string* f : {&db_.mus, &db_.idx, &db_.tag, &db_.dat}) std::filesystem::remove(*f);
  }
}

TEST_F(CardSaveTest, EditKeepsKeyPositionMarkAndTracks) {
  StoreNewCard(db_, TitleOnly("Adagio"));
  StoreNewCard(db_, TitleOnly("Blues"));
  CardRecord marked = ReadCard(db_, 0);
  marked.marked = 1;
  WriteCard(db_, 0, marked, false);
  TrackListRecord tracks;
  tracks.row_count = 1;
  tracks.row(1) = {"Eins", "Band", "3:00"};
  WriteTrackList(db_, 0, tracks, false);
  const std::vector<uint8_t> idx = ReadBytes(db_.idx);

  Fields f = TitleOnly("Zugabe");
  // One character too long, to show that an edit cuts fields as well and that the returned record
  // holds the cut value "1999".
  f[4] = "19999";
  const CardRecord written = StoreEditedCard(db_, 0, f);

  CardRecord expected;
  expected.marked = 1;
  expected.fields = f;
  expected.fields[4] = "1999";
  EXPECT_EQ(written, expected);
  EXPECT_EQ(ReadCard(db_, 0), expected);
  // The index is not rewritten, so the key stays "Adagio" under the new title "Zugabe".
  EXPECT_EQ(ReadBytes(db_.idx), idx);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Adagio", "Blues"}));
  EXPECT_EQ(ReadTrackList(db_, 0), tracks);
}

TEST_F(CardSaveTest, EditWithoutFilesIsNotFound) {
  try {
    // Unlike a new card, an edit needs an existing record, so it throws and must not create any
    // file.
    StoreEditedCard(db_, 0, TitleOnly("Adagio"));
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  EXPECT_TRUE(FilesInDir().empty());
}

}  // namespace
}  // namespace musik
