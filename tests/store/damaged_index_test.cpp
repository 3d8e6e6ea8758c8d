// A damaged .TAG (below -1, past the index, huge) or an index entry naming a record far past
// the end of the files: every command that writes refuses with "Lesen nach Dateiende (EOF)"
// before it writes anything, and the readers of the marked set neither overflow nor reserve
// room for cards that are not there.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cards/card_save.h"
#include "maintenance/card_maintenance.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/io_error.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"
#include "tools/card_import.h"

namespace musik {
namespace {

namespace fs = std::filesystem;
using testing::IoCodeOf;
using testing::ReadBytes;

using Fields = std::array<std::string, kCardFieldCount>;
using Snapshot = std::map<std::string, std::pair<std::uintmax_t, std::vector<uint8_t>>>;

struct Damage {
  const char* name;
  std::function<void(const CardDatabase&)> apply;
};

void WriteTag(const CardDatabase& db, int32_t last_index) { WriteLastIndex(db, last_index, false); }

const Damage kDamages[] = {
    {"TagMinusTwo", [](const CardDatabase& db) { WriteTag(db, -2); }},
    {"TagPastTheIndex", [](const CardDatabase& db) { WriteTag(db, 5); }},
    {"TagHighest", [](const CardDatabase& db) { WriteTag(db, 0x7FFFFFFF); }},
    {"TagHundredMillion", [](const CardDatabase& db) { WriteTag(db, 100000000); }},
    {"EntryFarPastTheEnd", [](const CardDatabase& db) { WriteIndexEntry(db, 1, {"Blues", 0x7FFFFFF0}, false); }},
};

struct Command {
  const char* name;
  std::function<void(const CardDatabase& db, const CardDatabase& target)> run;
};

Fields TitleOnly(const std::string& title) {
  Fields f;
  f[0] = title;
  return f;
}

ImportedCard Imported(const std::string& title) {
  ImportedCard c;
  c.card[CardField::Titel] = title;
  return c;
}

// The commands that write, each on the card at position 1 where it takes one.
const Command kCommands[] = {
    {"NewCard", [](const CardDatabase& db, const CardDatabase&) { StoreNewCard(db, TitleOnly("Neu")); }},
    {"Edit", [](const CardDatabase& db, const CardDatabase&) { StoreEditedCard(db, 1, TitleOnly("Neu")); }},
    {"EditWithTracks",
     [](const CardDatabase& db, const CardDatabase&) { StoreEditedCard(db, 1, TitleOnly("Neu"), TrackListRecord{}); }},
    {"UnmarkOne", [](const CardDatabase& db, const CardDatabase&) { SetCardMark(db, 1, kNotMarked); }},
    {"MarkAll", [](const CardDatabase& db, const CardDatabase&) { SetAllMarks(db, ReadLastIndex(db), MarkChange::kSet); }},
    {"MarkByTitle",
     [](const CardDatabase& db, const CardDatabase&) {
       MarkByField(db, ReadLastIndex(db), SearchedText::kKey, {"u", "UND", ""});
     }},
    {"MarkByTrackList", [](const CardDatabase& db, const CardDatabase&) { MarkByTrackList(db, ReadLastIndex(db), "e"); }},
    {"DeleteWithSafetyCopy", [](const CardDatabase& db, const CardDatabase&) { DeleteCardAt(db, 1, true); }},
    {"Restore", [](const CardDatabase& db, const CardDatabase&) { RestoreSafetyCopy(db); }},
    {"DeleteMarked", [](const CardDatabase& db, const CardDatabase&) { DeleteMarkedCards(db); }},
    {"CopyMarked", [](const CardDatabase& db, const CardDatabase& target) { CopyMarkedCards(db, target); }},
    {"ExportCard", [](const CardDatabase& db, const CardDatabase& target) { ExportCardTo(db, 1, target); }},
    {"Import", [](const CardDatabase& db, const CardDatabase&) { ImportCards(db, {Imported("Neu")}); }},
};

class DamagedIndexTest : public testing::TempDirTest {
 protected:
  // Three cards in their own folder, the middle one marked, and a safety copy of another
  // database's card in the working directory.
  CardDatabase Build() {
    fs::create_directories(Path("db"));
    fs::create_directories(Path("quelle"));
    fs::create_directories(Path("ziel"));
    const CardDatabase other = testing::BuildDatabase(Path("quelle/alt.MUS"), {{.titel = "Alt"}, {.titel = "Bleibt", .record_number = 1}});
    DeleteCardAt(other, 0, true);
    return testing::BuildDatabase(Path("db/jazz.MUS"),
                                  {{.titel = "Adagio", .record_number = 0, .tracks = {{"Eins", "Anna", "1:00"}}},
                                   {.titel = "Blues", .record_number = 2, .tracks = {{"Zwei", "Bert", "2:00"}}, .marked = 1},
                                   {.titel = "Zugabe", .record_number = 1}});
  }
  // Every file below the working directory with its size and, up to 1 MiB, its bytes (a
  // card written far past the end leaves a sparse file of hundreds of gigabytes).
  Snapshot Files() const {
    Snapshot files;
    for (const auto& e : fs::recursive_directory_iterator(dir())) {
      if (!e.is_regular_file()) continue;
      const std::uintmax_t size = e.file_size();
      files[e.path().string()] = {size, size <= (1u << 20) ? ReadBytes(e.path().string()) : std::vector<uint8_t>{}};
    }
    return files;
  }
  // The working directory as it was in `files` (all of them small).
  void Restore(const Snapshot& files) {
    for (const auto& [path, file] : Files()) fs::remove(path);
    for (const auto& [path, file] : files) testing::WriteBytes(path, file.second);
  }
};

TEST_F(DamagedIndexTest, EveryCommandThatWritesRefusesBeforeWriting) {
  const CardDatabase db = Build();
  const CardDatabase target = DatabasePathsFor(Path("ziel/rock.MUS"));
  const Snapshot whole = Files();
  for (const Damage& damage : kDamages) {
    for (const Command& command : kCommands) {
      Restore(whole);
      damage.apply(db);
      const Snapshot before = Files();
      EXPECT_EQ(IoCodeOf([&] { command.run(db, target); }), kReadPastEof) << command.name << " on " << damage.name;
      EXPECT_EQ(Files(), before) << command.name << " on " << damage.name;
    }
  }
}

// Counting and paging to the marked cards only read; a damaged .TAG is "Lesen nach Dateiende
// (EOF)" as for every other command, and the highest position has none after it.
TEST_F(DamagedIndexTest, TheMarkedSetIsReadWithinTheFiles) {
  const CardDatabase db = Build();
  for (const int32_t last_index : {-2, 5, 0x7FFFFFFF, 100000000}) {
    EXPECT_EQ(IoCodeOf([&] { CountMarkedCards(db, last_index); }), kReadPastEof) << last_index;
    for (const bool forward : {true, false}) {
      EXPECT_EQ(IoCodeOf([&] { FindMarkedCard(db, last_index, 0, forward); }), kReadPastEof) << last_index;
    }
  }
  EXPECT_EQ(FindMarkedCard(db, 2, 0x7FFFFFFF, true), std::nullopt);
  EXPECT_EQ(FindMarkedCard(db, 2, 0x7FFFFFFF, false), 1);
  EXPECT_EQ(CountMarkedCards(db, 2), 1);
}

}  // namespace
}  // namespace musik
