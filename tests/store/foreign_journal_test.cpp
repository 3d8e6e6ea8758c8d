// A journal that names what no change of its database writes is refused before anything is
// undone: a journal copied with its database into another folder, and notes out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cards/card_save.h"
#include "store/journal_codec.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"
#include "tools/database_check.h"
#include "tools/database_repair.h"

namespace musik {
namespace {

using testing::ReadBytes;
using Keys = std::vector<std::string>;
using Tree = std::map<std::string, std::vector<uint8_t>>;

// The default-constructed strings are empty, so only field 0, the title, is filled.
std::array<std::string, kCardFieldCount> TitleOnly(const std::string& title) {
  std::array<std::string, kCardFieldCount> f;
  f[0] = title;
  return f;
}

class ForeignJournalTest : public testing::TempDirTest {
 protected:
  // `name` may contain a folder, as in "A/jazz.MUS", so its parent is made first. The record
  // numbers 0, 2, 1 differ from the order of the titles, and three records of 388 bytes make a
  // .MUS of 1164 bytes.
  CardDatabase Build(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    return testing::BuildDatabase(Path(name), {{.titel = "Adagio", .record_number = 0},
                                               {.titel = "Blues", .record_number = 2},
                                               {.titel = "Zugabe", .record_number = 1}});
  }
  // Every file under the temporary folder with its bytes, but those under `except`.
  Tree Files(const std::string& except = "") const {
    Tree tree;
    // Only regular files enter the map, so a folder made or removed without files in it does not
    // show in a comparison.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir())) {
      const std::string path = e.path().string();
      // rfind at position 0 is a plain prefix test on the path text. An empty `except` has to be
      // ruled out first: it is a prefix of every path and would leave the map empty.
      if (!e.is_regular_file() || (!except.empty() && path.rfind(except, 0) == 0)) continue;
      tree[path] = ReadBytes(path);
    }
    return tree;
  }
  static std::string Notice(const CardDatabase& db, const char* what) {
    return "Das \u00c4nderungsprotokoll \u201e" + JournalPath(db) + "\u201c " + what +
           " Die Datenbank wird nicht ge\u00f6ffnet, damit keine Karte verloren geht. Mit \u201emusik repair "
           "--protokoll-beiseite " +
           RealPath(db.mus) + "\u201c l\u00e4sst sich die Datenbank ohne das Protokoll \u00f6ffnen; eine Kopie bleibt "
           "erhalten.";
  }
};

// A crash in A, the folder copied to B, A settled and five cards saved there, then B opened:
// B's journal names A's files, so B is refused and nothing outside B (nor in it) is touched.
TEST_F(ForeignJournalTest, AJournalCopiedIntoAnotherFolderIsRefusedThere) {
  const CardDatabase a = Build("A/jazz.MUS");
  testing::LeaveHalfDoneNewCard(a);
  // The copy has to come after the crash and before A is locked again: the lock settles A's
  // journal, and B would then have none to carry over.
  std::filesystem::copy(Path("A"), Path("B"), std::filesystem::copy_options::recursive);
  const CardDatabase b = DatabasePathsFor(Path("B/jazz.MUS"));
  { const DatabaseLock settled(a); }
  for (const char* title : {"Coda", "Etude", "Fuge", "Gavotte", "Hymne"}) StoreNewCard(a, TitleOnly(title));
  // The half-done card is missing because settling A undid it; the five saved since then are what
  // running B's journal on A's files could damage.
  const Keys a_keys = {"Adagio", "Blues", "Coda", "Etude", "Fuge", "Gavotte", "Hymne", "Zugabe"};
  const Tree before = Files();

  // All three run on the same B, which works only because a refusal leaves the journal where it
  // is.
  for (const auto& [what, open] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"open", [&] { const DatabaseLock lock(b); }},
           {"next change", [&] { StoreNewCard(b, TitleOnly("Intermezzo")); }},
           {"check of the journal", [&] { CheckJournal(b); }}}) {
    try {
      open();
      // Reached only when nothing was thrown. The failure does not end the test, so the comparison
      // of the files below still runs.
      ADD_FAILURE() << "the " << what << " of B went ahead";
    } catch (const DamagedJournal& e) {
      EXPECT_TRUE(e.foreign()) << what;
      EXPECT_EQ(e.what(), Notice(b, "geh\u00f6rt nicht zu dieser Datenbank.")) << what;
    }
    EXPECT_EQ(Files(), before) << what;
  }
  EXPECT_EQ(testing::ExpectConsistent(a), a_keys);
  // Set aside, B opens as its four files are; A stays as it was.
  const Tree outside_b = Files(Path("B"));
  // B's own files change here, so the comparison leaves out B's folder and covers the rest, A
  // included.
  EXPECT_NE(SetJournalAside(b), "");
  EXPECT_EQ(testing::ExpectConsistent(b), (Keys{"Adagio", "Blues", "Zugabe"}));
  EXPECT_EQ(Files(Path("B")), outside_b);
  EXPECT_EQ(testing::ExpectConsistent(a), a_keys);
}

// The note is a function because its paths depend on the database, which is built anew for each
// case. `foreign` is the expected outcome: true for refused, false for undone.
struct NoteCase {
  const char* name;
  std::function<StoreChange::Undo(const CardDatabase& db, const std::string& outside)> note;
  bool foreign;
};

// Notes written straight into a sealed journal: those out of bounds are refused with nothing
// undone; one a change of the database can have is undone.
TEST_F(ForeignJournalTest, ANoteOutOfBoundsMakesTheJournalForeign) {
  using Kind = StoreChange::Undo::Kind;
  const std::vector<NoteCase> cases = {
      {"bytes at 2^53 of the .MUS",
       [](const CardDatabase& db, const std::string&) {
         // The shift is done in 64 bits; a plain int cannot hold 2^53.
         return StoreChange::Undo{.kind = Kind::kRestoreBytes, .path = RealPath(db.mus), .value = int64_t{1} << 53,
                                  .bytes = std::vector<uint8_t>(388, 0)};
       },
       true},
      {"bytes past the end of the .MUS, which a change only overwrites where it holds records",
       [](const CardDatabase& db, const std::string&) {
         // Offset 388000 is a record boundary, but the file ends at 1164, so the position past the
         // end is what is wrong here.
         return StoreChange::Undo{.kind = Kind::kRestoreBytes, .path = RealPath(db.mus), .value = 1000 * 388,
                                  .bytes = std::vector<uint8_t>(388, 0)};
       },
       true},
      {"bytes inside a record of the .MUS",
       [](const CardDatabase& db, const std::string&) {
         // Bytes 5 to 392 lie within the file but straddle records 0 and 1, so here it is the
         // alignment that is wrong.
         return StoreChange::Undo{.kind = Kind::kRestoreBytes, .path = RealPath(db.mus), .value = 5,
                                  .bytes = std::vector<uint8_t>(388, 0)};
       },
       true},
      {"a file outside cut back",
       [](const CardDatabase&, const std::string& outside) {
         return StoreChange::Undo{.kind = Kind::kTruncate, .path = outside, .value = 0};
       },
       true},
      {"a file outside erased",
       [](const CardDatabase&, const std::string& outside) {
         return StoreChange::Undo{.kind = Kind::kErase, .path = outside};
       },
       true},
      {"the index set back from a file outside",
       [](const CardDatabase& db, const std::string& outside) {
         // The target is the database's own index; only the backup it would be filled from is
         // alien.
         return StoreChange::Undo{.kind = Kind::kRestoreFile, .path = RealPath(db.idx), .backup = outside};
       },
       true},
      {"the .TAG cut back to a length past a LongInt of records",
       [](const CardDatabase& db, const std::string&) {
         // At 4 bytes a record, 2^40 bytes are 2^38 records, far above the LongInt limit of 2^31 -
         // 1.
         return StoreChange::Undo{.kind = Kind::kTruncate, .path = RealPath(db.tag), .value = int64_t{1} << 40};
       },
       true},
      {"the .MUS cut back to two cards",
       [](const CardDatabase& db, const std::string&) {
         // 776 bytes is a whole number of records and less than the present 1164, so this note is
         // within bounds.
         return StoreChange::Undo{.kind = Kind::kTruncate, .path = RealPath(db.mus), .value = 2 * 388};
       },
       false},
  };
  for (const NoteCase& c : cases) {
    // The case before leaves its journal and perhaps a shortened .MUS behind, so each starts from
    // an empty folder.
    for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
    const CardDatabase db = Build("jazz.MUS");
    const std::string outside = Path("andere.txt");
    testing::WriteFileText(outside, "nicht von der Kartei");
    // The journal is sealed like a real one, so that a refusal comes from the note and not from a
    // broken seal.
    std::vector<uint8_t> bytes = journal::EncodeJournal({c.note(db, outside)});
    journal::Seal(bytes);
    testing::WriteBytes(JournalPath(db), bytes);
    const Tree before = Files();
    // The check names such a journal for what it is and changes nothing.
    const std::vector<DatabaseProblem> problems = DiagnoseDatabase(db).problems;
    // This has to be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE(problems.empty()) << c.name;
    EXPECT_EQ(problems.front().what, c.foreign ? "Journal geh\u00f6rt nicht zu dieser Datenbank"
                                               : "Journal einer unterbrochenen \u00c4nderung")
        << c.name;
    EXPECT_EQ(Files(), before) << c.name;
    try {
      const DatabaseLock lock(db);
      // Getting here means the lock accepted the journal, which is right only for a note within
      // bounds.
      EXPECT_FALSE(c.foreign) << c.name << ": undone";
      EXPECT_EQ(ReadBytes(db.mus).size(), 2u * 388) << c.name;
      EXPECT_FALSE(std::filesystem::exists(JournalPath(db))) << c.name;
    } catch (const DamagedJournal& e) {
      EXPECT_TRUE(c.foreign) << c.name << ": refused";
      EXPECT_EQ(e.what(), Notice(db, "geh\u00f6rt nicht zu dieser Datenbank.")) << c.name;
      // `before` includes the journal and the outside file, so a refusal must leave both as they
      // were.
      EXPECT_EQ(Files(), before) << c.name;
    }
  }
}

}  // namespace
}  // namespace musik
