// A database whose .MUS holds cards is not new because its .IDX or .TAG is missing: the writers
// refuse it with the missing file named, and the repair rebuilds the missing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_save.h"
#include "maintenance/card_maintenance.h"
#include "search/marked_set.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/temp_dir.h"
#include "tools/card_import.h"
#include "tools/database_repair.h"

namespace musik {
namespace {

using testing::ReadBytes;

std::string TitleOf(int i) {
  char title[16];
  std::snprintf(title, sizeof title, "Titel %03d", (i * 7) % 200);
  return title;
}

std::vector<ImportedCard> Cards(int count, int from = 0) {
  std::vector<ImportedCard> cards(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cards[static_cast<std::size_t>(i)].card[CardField::Titel] = TitleOf(from + i);
    cards[static_cast<std::size_t>(i)].card.marked = 1;
  }
  return cards;
}

class MissingFilesTest : public testing::TempDirTest {
 protected:
  // 200 cards whose record order is not their title order.
  CardDatabase Build(const std::string& name) {
    const CardDatabase db = DatabasePathsFor(Path(name));
    ImportCards(db, Cards(200));
    return db;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Every writer onto a database without .IDX and .TAG: "Datei nicht gefunden" about one of them,
// the 200 records of the .MUS and the .DAT byte for byte as they were, nothing left beside them.
TEST_F(MissingFilesTest, TheWritersRefuseADatabaseWhoseIndexIsMissing) {
  struct Case {
    const char* name;
    std::function<void(const CardDatabase& db, const CardDatabase& source)> write;
  };
  const std::vector<Case> cases = {
      {"import", [](const CardDatabase& db, const CardDatabase&) { ImportCards(db, Cards(300, 200)); }},
      {"new card",
       [](const CardDatabase& db, const CardDatabase&) {
         std::array<std::string, kCardFieldCount> fields;
         fields[0] = "Neu";
         StoreNewCard(db, fields, TrackListRecord{});
       }},
      {"copy of the marked cards",
       [](const CardDatabase& db, const CardDatabase& source) { CopyMarkedCards(source, db); }},
      {"exported card", [](const CardDatabase& db, const CardDatabase& source) { ExportCardTo(source, 0, db); }},
  };
  for (const Case& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
    const CardDatabase source = Build("quelle.MUS");
    const CardDatabase db = Build("jazz.MUS");
    std::filesystem::remove(db.idx);
    std::filesystem::remove(db.tag);
    const std::vector<uint8_t> mus = ReadBytes(db.mus);
    const std::vector<uint8_t> dat = ReadBytes(db.dat);
    ASSERT_EQ(mus.size(), 200u * CardRecord::kSize);
    const std::vector<std::string> names = Names();
    try {
      c.write(db, source);
      ADD_FAILURE() << c.name << " went ahead";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kFileNotFound) << c.name;
      // The first file the writer misses: the .IDX, or the .TAG that a new card reads first.
      EXPECT_TRUE(e.path() == db.idx || e.path() == db.tag) << c.name << ": " << e.path();
    }
    EXPECT_EQ(ReadBytes(db.mus), mus) << c.name;
    EXPECT_EQ(ReadBytes(db.dat), dat) << c.name;
    EXPECT_EQ(Names(), names) << c.name;
  }
}

// A .MUS that is a link to another collection's, beside no .IDX and .TAG of its own: the import
// through it is refused and the other collection keeps every byte.
TEST_F(MissingFilesTest, AnImportThroughALinkToAnotherCollectionIsRefused) {
  std::filesystem::create_directory(Path("andere"));
  const CardDatabase other = Build("andere/jazz.MUS");
  const std::vector<std::vector<uint8_t>> before = {ReadBytes(other.mus), ReadBytes(other.idx), ReadBytes(other.tag),
                                                    ReadBytes(other.dat)};
  std::filesystem::create_symlink(other.mus, Path("link.MUS"));
  const CardDatabase link = DatabasePathsFor(Path("link.MUS"));
  EXPECT_EQ(testing::IoCodeOf([&] { ImportCards(link, Cards(10, 200)); }), kFileNotFound);
  const std::vector<std::vector<uint8_t>> after = {ReadBytes(other.mus), ReadBytes(other.idx), ReadBytes(other.tag),
                                                   ReadBytes(other.dat)};
  EXPECT_EQ(after, before);
  EXPECT_FALSE(std::filesystem::exists(link.idx));
  EXPECT_FALSE(std::filesystem::exists(link.tag));
}

// The repair rebuilds what is missing from the .MUS: the index of every card in key order with
// a matching .TAG, the track lists as empty ones; the .MUS keeps every byte.
TEST_F(MissingFilesTest, TheRepairRebuildsTheMissingFilesFromTheCards) {
  struct Case {
    const char* name;
    bool idx;
    bool tag;
    bool dat;
  };
  const Case cases[] = {{"index and LastIndex", true, true, false},
                        {"index", true, false, false},
                        {"LastIndex", false, true, false},
                        {"track lists", false, false, true},
                        {"all three", true, true, true}};
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) keys.push_back(TitleOf(i));
  std::sort(keys.begin(), keys.end());
  for (const Case& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
    const CardDatabase db = Build("jazz.MUS");
    const std::vector<std::vector<uint8_t>> before = {ReadBytes(db.mus), ReadBytes(db.idx), ReadBytes(db.tag),
                                                      ReadBytes(db.dat)};
    if (c.idx) std::filesystem::remove(db.idx);
    if (c.tag) std::filesystem::remove(db.tag);
    if (c.dat) std::filesystem::remove(db.dat);
    RepairDatabase(db);
    EXPECT_EQ(ReadBytes(db.mus), before[0]) << c.name;
    EXPECT_EQ(ReadBytes(db.idx), before[1]) << c.name;
    EXPECT_EQ(ReadBytes(db.tag), before[2]) << c.name;
    EXPECT_EQ(ReadBytes(db.dat), before[3]) << c.name;  // the imported track lists are empty
    EXPECT_EQ(testing::ExpectConsistent(db), keys) << c.name;
  }
}

}  // namespace
}  // namespace musik
