/*
 * Tests deleting the marked cards of a database and copying them into another one, on real files
 * in a temporary folder. Most tests build ten cards, take the files' bytes or the index entries,
 * run the operation and compare. Deleting drops a card with any flag but 0, while copying takes
 * only the flag 1, so some cases use the flag 2 to tell them apart. Failure is tried in two ways,
 * by a write that reports an error and by a stop at a file change; both loop over k until the
 * operation gets through, so each step before its end is hit once.
 */
#include "search/marked_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/crash_point.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::BuildDatabase;
using testing::IoCodeOf;
using testing::ReadBytes;
using testing::TestCard;
using testing::WriteBytes;

// Ten cards "Titel 0".."Titel 9" in title order with record numbers against it; the cards at
// the positions in `marked` carry the flag 1 (or `flag`).
CardDatabase BuildTen(const std::string& mus, const std::vector<int>& marked, int16_t flag = 1) {
  std::vector<TestCard> cards;
  for (int p = 0; p < 10; ++p) {
    // 7 and 10 share no factor, so p * 7 % 10 uses each record number 0 to 9 once: positions 1, 2,
    // 3 get records 7, 4, 1. Code that mixes up position and record number then reads the wrong
    // card.
    TestCard c{"Titel " + std::to_string(p), (p * 7) % 10, {{"Lied " + std::to_string(p), "Band", "3:00"}}};
    for (int m : marked) {
      if (m == p) c.marked = flag;
    }
    cards.push_back(c);
  }
  return BuildDatabase(mus, cards);
}

std::vector<IndexEntry> Entries(const CardDatabase& db) {
  std::vector<IndexEntry> entries;
  // The last index is a position, not a count, hence the <= below; -1 stands for no cards and
  // gives an empty list.
  const int32_t last = ReadLastIndex(db);
  for (int32_t p = 0; p <= last; ++p) entries.push_back(ReadIndexEntry(db, p));
  return entries;
}

using Files = std::vector<std::vector<uint8_t>>;

// The four files' bytes; a missing file counts as empty.
Files FilesOf(const CardDatabase& db) {
  Files files;
  for (const std::string& path : {db.mus, db.idx, db.tag, db.dat}) {
    files.push_back(std::filesystem::exists(path) ? ReadBytes(path) : std::vector<uint8_t>{});
  }
  return files;
}

// Needed beside FilesOf, which gives the same result for a missing file and an empty one.
bool AnyFileOf(const CardDatabase& db) {
  for (const std::string& path : {db.mus, db.idx, db.tag, db.dat}) {
    if (std::filesystem::exists(path)) return true;
  }
  return false;
}

class MarkedSetTest : public testing::TempDirTest {};

TEST_F(MarkedSetTest, DeleteKeepsTheUnmarkedEntriesInOrderWithTheirRecordNumbers) {
  struct Case {
    std::vector<int> marked;
    int16_t flag;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {{1, 4, 9}, 1, {0, 2, 3, 5, 6, 7, 8}},
      {{}, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {{0, 5}, 2, {1, 2, 3, 4, 6, 7, 8, 9}},  // any flag but 0 is dropped
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, {}},
  };
  for (const Case& c : cases) {
    const CardDatabase db = BuildTen(Path("d.MUS"), c.marked, c.flag);
    const std::vector<IndexEntry> before = Entries(db);
    const std::vector<uint8_t> mus = ReadBytes(db.mus);
    const std::vector<uint8_t> dat = ReadBytes(db.dat);

    // The return value is the number of cards kept, not deleted: dropping 1, 4 and 9 of ten
    // returns 7 and leaves the last index at 6. With all ten dropped it is 0 and the last index
    // -1.
    EXPECT_EQ(DeleteMarkedCards(db), static_cast<int32_t>(c.kept.size()));

    std::vector<IndexEntry> expected;
    for (int p : c.kept) expected.push_back(before[static_cast<std::size_t>(p)]);
    EXPECT_EQ(ReadLastIndex(db), static_cast<int32_t>(c.kept.size()) - 1);
    EXPECT_EQ(Entries(db), expected);
    // The index file is cut to the kept entries, with no old slots behind them.
    EXPECT_EQ(ReadBytes(db.idx).size(), c.kept.size() * IndexEntry::kSize);
    // Only index entries go. The records of the deleted cards stay in .MUS and .DAT, which is why
    // the kept entries can hold on to their record numbers.
    EXPECT_EQ(ReadBytes(db.mus), mus);
    EXPECT_EQ(ReadBytes(db.dat), dat);
  }
}

TEST_F(MarkedSetTest, AFailedWriteDuringTheDeleteLeavesTheIndexAndCountAsTheyWere) {
  // Built once for all rounds: a failed delete has to leave the files unchanged, so the next round
  // starts from the same state.
  const CardDatabase db = BuildTen(Path("d.MUS"), {1, 4, 9});
  const std::vector<uint8_t> idx = ReadBytes(db.idx);
  const std::vector<uint8_t> tag = ReadBytes(db.tag);
  for (int k = 1;; ++k) {
    InjectWriteFault(k, kDiskFull);
    const int code = IoCodeOf([&] { DeleteMarkedCards(db); });
    // Switched off before anything else, so that a fault not yet reached cannot hit a later write.
    InjectWriteFault(0, 0);
    // Code 0 means that the delete finished in fewer than k writes, so every one of its writes has
    // failed once by now.
    if (code == 0) break;
    EXPECT_EQ(code, kDiskFull) << "write " << k;
    EXPECT_EQ(ReadBytes(db.idx), idx) << "write " << k;
    EXPECT_EQ(ReadBytes(db.tag), tag) << "write " << k;
    // Ends the loop if the delete never gets through.
    ASSERT_LT(k, 20);
  }
  EXPECT_EQ(ReadLastIndex(db), 6);
}

TEST_F(MarkedSetTest, CopyRenumbersTheMarkedCardsInTitleOrder) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {2, 5, 8});
  const CardDatabase target = DatabasePathsFor(Path("t.MUS"));
  EXPECT_EQ(CopyMarkedCards(source, target), CopyOutcome::kCopied);

  EXPECT_EQ(ReadLastIndex(target), 2);
  EXPECT_EQ(Entries(target), (std::vector<IndexEntry>{{"Titel 2", 0}, {"Titel 5", 1}, {"Titel 8", 2}}));
  EXPECT_EQ(ReadBytes(target.mus).size(), 3 * CardRecord::kSize);
  EXPECT_EQ(ReadBytes(target.dat).size(), 3 * TrackListRecord::kSize);
  for (int32_t k = 0; k < 3; ++k) {
    // The marked positions are 2, 5 and 8, which hold the source records 4, 5 and 6; in the target
    // they become 0, 1 and 2. The whole record is compared, so the copies stay marked.
    const int32_t from = ReadIndexEntry(source, 2 + 3 * k).record_number;
    const CardRecord card = ReadCard(target, k);
    EXPECT_EQ(card.marked, 1);
    EXPECT_EQ(card, ReadCard(source, from));
    EXPECT_EQ(ReadTrackList(target, k), ReadTrackList(source, from));
  }
}

// A copy of no marked card (only the flag 1 is copied) creates nothing and leaves an existing
// target as it was.
TEST_F(MarkedSetTest, CopyWithNoMarkedCardWritesNothing) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {3}, 2);
  const CardDatabase target = DatabasePathsFor(Path("t.MUS"));
  EXPECT_EQ(CopyMarkedCards(source, target), CopyOutcome::kNoneMarked);
  EXPECT_FALSE(AnyFileOf(target));
  const CardDatabase other = BuildTen(Path("o.MUS"), {0});
  const Files before = FilesOf(other);
  EXPECT_EQ(CopyMarkedCards(source, other), CopyOutcome::kNoneMarked);
  EXPECT_EQ(FilesOf(other), before);
}

// Whether there is anything to delete (a flag not 0) or to copy (the flag 1), in a database
// of cards, of none (LastIndex -1) and with a damaged .TAG.
TEST_F(MarkedSetTest, AnyCardToDeleteOrToCopy) {
  struct Case {
    std::vector<int> marked;
    int16_t flag;
    bool to_delete;
    bool to_copy;
  };
  for (const Case& c : {Case{{}, 1, false, false}, Case{{9}, 1, true, true}, Case{{0, 4}, 2, true, false}}) {
    const CardDatabase db = BuildTen(Path("d.MUS"), c.marked, c.flag);
    EXPECT_EQ(AnyCardToDelete(db), c.to_delete) << c.marked.size() << " marked with " << c.flag;
    EXPECT_EQ(AnyCardToCopy(db), c.to_copy) << c.marked.size() << " marked with " << c.flag;
  }
  // The card at position 2 stays marked in the files, but a last index of -1 puts it outside the
  // cards that count.
  const CardDatabase db = BuildTen(Path("d.MUS"), {2});
  WriteLastIndex(db, -1, false);
  EXPECT_FALSE(AnyCardToDelete(db));
  EXPECT_FALSE(AnyCardToCopy(db));
  // Claims eleven entries where the index file holds ten, and no card has a mark that could end
  // the search early, so the read of the eleventh runs past the end.
  WriteLastIndex(db, 10, false);
  EXPECT_EQ(IoCodeOf([&] { AnyCardToDelete(db); }), kReadPastEof);
}

// A delete that drops no card writes nothing: a stale slot after the last entry stays.
TEST_F(MarkedSetTest, DeleteWithNoMarkedCardWritesNothing) {
  const CardDatabase db = BuildTen(Path("d.MUS"), {});
  // Puts an eleventh slot behind the ten entries while the last index stays 9. A rewrite of the
  // index would cut it off, so unchanged bytes show that none took place.
  std::vector<uint8_t> idx = ReadBytes(db.idx);
  idx.insert(idx.end(), idx.begin(), idx.begin() + IndexEntry::kSize);
  WriteBytes(db.idx, idx);
  const Files before = FilesOf(db);
  EXPECT_EQ(DeleteMarkedCards(db), 10);
  EXPECT_EQ(FilesOf(db), before);
}

TEST_F(MarkedSetTest, CopyReplacesAnotherDatabaseWhole) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {4});
  const CardDatabase target = BuildTen(Path("t.MUS"), {0, 1, 2, 3});
  EXPECT_EQ(CopyMarkedCards(source, target), CopyOutcome::kCopied);
  EXPECT_EQ(Entries(target), (std::vector<IndexEntry>{{"Titel 4", 0}}));
  EXPECT_EQ(ReadBytes(target.mus).size(), CardRecord::kSize);
  EXPECT_EQ(ReadBytes(target.dat).size(), TrackListRecord::kSize);
}

TEST_F(MarkedSetTest, CopyOntoTheSourceItselfIsRefusedHoweverThePathIsSpelled) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {4});
  std::filesystem::create_symlink(Path("s.MUS"), Path("link.MUS"));
  const std::vector<std::vector<uint8_t>> before = {ReadBytes(source.mus), ReadBytes(source.idx),
                                                    ReadBytes(source.tag), ReadBytes(source.dat)};
  // The relative spellings name the source only while the test's folder is the working folder.
  for (const std::string& spelled : {Path("s.MUS"), Path("./s.MUS"), std::string("s.MUS"), std::string("./s.MUS"),
                                     Path("link.MUS")}) {
    EXPECT_EQ(CopyMarkedCards(source, DatabasePathsFor(spelled)), CopyOutcome::kTargetIsOpen) << spelled;
  }
  EXPECT_EQ((std::vector<std::vector<uint8_t>>{ReadBytes(source.mus), ReadBytes(source.idx), ReadBytes(source.tag),
                                               ReadBytes(source.dat)}),
            before);
}

TEST_F(MarkedSetTest, AFailedCopyLeavesTheTargetAsItWas) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {2, 5, 8});
  const CardDatabase target = BuildTen(Path("t.MUS"), {0});
  const std::vector<std::vector<uint8_t>> before = {ReadBytes(target.mus), ReadBytes(target.idx),
                                                    ReadBytes(target.tag), ReadBytes(target.dat)};
  // The target is not rebuilt between rounds, since each failed copy must leave it byte for byte
  // as it was. The round that gets through replaces its ten cards by three, so the last index ends
  // at 2.
  for (int k = 1;; ++k) {
    InjectWriteFault(k, kDiskFull);
    const int code = IoCodeOf([&] { CopyMarkedCards(source, target); });
    InjectWriteFault(0, 0);
    if (code == 0) break;
    EXPECT_EQ(code, kDiskFull) << "write " << k;
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{ReadBytes(target.mus), ReadBytes(target.idx),
                                                 ReadBytes(target.tag), ReadBytes(target.dat)}),
              before)
        << "write " << k;
    ASSERT_LT(k, 30);
  }
  EXPECT_EQ(ReadLastIndex(target), 2);
}


TEST_F(MarkedSetTest, CopyIntoAMissingFolderIsFileNotFound) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {2});
  EXPECT_EQ(IoCodeOf([&] { CopyMarkedCards(source, DatabasePathsFor(Path("fehlt/t.MUS"))); }), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("fehlt")));
}

TEST_F(MarkedSetTest, CopyOntoADatabaseThatAnotherCopyHoldsWritesNothing) {
  const CardDatabase source = BuildTen(Path("s.MUS"), {2});
  const CardDatabase target = BuildTen(Path("t.MUS"), {0});
  const Files before = FilesOf(target);
  // Held to the end of the test, so the copy meets a target that is already locked.
  const DatabaseLock other(target);
  EXPECT_THROW(CopyMarkedCards(source, target), DatabaseBusy);
  EXPECT_EQ(FilesOf(target), before);
}

// Each operation stopped dead at its k-th file change, k = 1, 2, ... until it runs to its end:
// the database opens consistent and shows either the whole change or none of it.
TEST_F(MarkedSetTest, DeleteStoppedAtAnyChangeLeavesAllOrNothing) {
  const std::vector<std::string> before = {"Titel 0", "Titel 1", "Titel 2", "Titel 3", "Titel 4",
                                           "Titel 5", "Titel 6", "Titel 7", "Titel 8", "Titel 9"};
  const std::vector<std::string> after = {"Titel 0", "Titel 2", "Titel 3", "Titel 5", "Titel 6", "Titel 7", "Titel 8"};
  bool done = false;
  int k = 1;
  for (; !done && k < 50; ++k) {
    // Rebuilt in each round, because a stop late in the delete can leave the change complete.
    const CardDatabase db = BuildTen(Path("d.MUS"), {1, 4, 9});
    const Files files = FilesOf(db);
    done = testing::RunWithCrashAt(k, [&] { DeleteMarkedCards(db); });
    const std::vector<std::string> keys = testing::ExpectConsistent(db);
    // A stopped run may show the new titles if the stop came late enough; otherwise the bytes must
    // be the old ones. A run that finished must show the new titles.
    if (done || keys == after) {
      EXPECT_EQ(keys, after) << "change " << k;
    } else {
      EXPECT_EQ(FilesOf(db), files) << "stopped at change " << k;
    }
  }
  EXPECT_TRUE(done);
  // k is raised once more after the finishing round, so more than 3 means that at least two rounds
  // were really stopped.
  EXPECT_GT(k, 3);
}

TEST_F(MarkedSetTest, CopyStoppedAtAnyChangeLeavesTheTargetWholeOrAsItWas) {
  const std::vector<std::string> copied = {"Titel 2", "Titel 5", "Titel 8"};
  // The first pass copies over a database of ten cards, the second to a place where no file
  // exists.
  for (const bool existing : {true, false}) {
    bool done = false;
    int k = 1;
    for (; !done && k < 80; ++k) {
      const CardDatabase source = BuildTen(Path("s.MUS"), {2, 5, 8});
      const Files source_files = FilesOf(source);
      const CardDatabase target = DatabasePathsFor(Path("t.MUS"));
      if (existing) BuildTen(target.mus, {0});
      const Files files = FilesOf(target);
      done = testing::RunWithCrashAt(k, [&] { CopyMarkedCards(source, target); });
      const std::vector<std::string> keys = testing::ExpectConsistent(target);
      if (done || keys == copied) {
        EXPECT_EQ(keys, copied) << "change " << k;
      } else {
        EXPECT_EQ(FilesOf(target), files) << "stopped at change " << k;
        // FilesOf counts a missing file as empty, so only this check notices an empty file left
        // behind.
        if (!existing) {
          EXPECT_FALSE(AnyFileOf(target)) << "stopped at change " << k;
        }
      }
      EXPECT_EQ(FilesOf(source), source_files);
      // Clears the target after each round, the last one included, so that the pass without an
      // existing target starts with no files. Removing a missing file is no error.
      for (const std::string& path : {target.mus, target.idx, target.tag, target.dat}) {
        if (!existing || std::filesystem::exists(path)) std::filesystem::remove(path);
      }
    }
    EXPECT_TRUE(done) << (existing ? "existing target" : "new target");
    EXPECT_GT(k, 4);
  }
}

}  // namespace
}  // namespace musik
