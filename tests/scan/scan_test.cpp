#include "scan/scan.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scan/mapped_file.h"
#include "scan/record_match_walk.h"
#include "scan/whole_card_search.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::IoCodeOf;
using testing::ReadBytes;
using testing::WriteBytes;

// One card of a test database, listed in index order; `record` is its record number.
struct TestCard {
  std::string key;
  int32_t record;
  CardRecord card;
  TrackListRecord tracks;
};

TestCard Card(std::string key, int32_t record) {
  TestCard c{key, record, {}, {}};
  c.card[CardField::Titel] = key;
  return c;
}

class ScanTest : public testing::TempDirTest {
 protected:
  // Writes the cards (in index order) and LastIndex; returns LastIndex.
  int32_t Write(const std::vector<TestCard>& cards) {
    for (std::size_t p = 0; p < cards.size(); ++p) {
      WriteCard(db_, cards[p].record, cards[p].card, true);
      WriteTrackList(db_, cards[p].record, cards[p].tracks, true);
      WriteIndexEntry(db_, static_cast<int64_t>(p), {cards[p].key, cards[p].record}, true);
    }
    const auto last = static_cast<int32_t>(cards.size()) - 1;
    WriteLastIndex(db_, last, true);
    return last;
  }

  // Every hit of a search, as the "Weiter suchen?" loop offers them when the user says Ja.
  template <class FindNext>
  std::vector<int32_t> AllHits(const FindNext& find_next) {
    std::vector<int32_t> hits;
    for (std::optional<int32_t> pos = find_next(0); pos; pos = find_next(*pos + 1)) hits.push_back(*pos);
    return hits;
  }

  CardDatabase db_ = DatabasePathsFor(Path("test.MUS"));
  std::size_t read_sink_ = 0;  // keeps the reads of a visitor from being left out
};

// Four cards whose record numbers are not in title order.
std::vector<TestCard> Shuffled() { return {Card("Abend", 2), Card("Blues", 0), Card("Jazz", 3), Card("Rock", 1)}; }

TEST_F(ScanTest, FieldSearchOffersHitsInTitleOrder) {
  auto cards = Shuffled();
  cards[0].card[CardField::Herausgeber] = "Tonhaus";
  cards[1].card[CardField::Herausgeber] = "Klangwerk";
  cards[2].card[CardField::Herausgeber] = "tonhaus records";
  cards[3].card[CardField::Herausgeber] = "TONHAUS";
  const int32_t last = Write(cards);
  const SearchTerms terms{"tonhaus", "UND", ""};
  const auto find = [&](int32_t from) {
    return FindNextFieldMatch(db_, last, from, SearchedText::kHerausgeber, terms);
  };
  EXPECT_EQ(AllHits(find), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(find(1), 2);
  EXPECT_EQ(find(4), std::nullopt);
}

TEST_F(ScanTest, EachFieldSearchTestsItsOwnField) {
  const struct {
    SearchedText which;
    CardField field;
  } kFields[] = {
      {SearchedText::kHerausgeber, CardField::Herausgeber}, {SearchedText::kJahr, CardField::Jahr},
      {SearchedText::kArt, CardField::Art},                 {SearchedText::kPreis, CardField::Preis},
      {SearchedText::kKlassifizierung, CardField::Klassifizierung},
      {SearchedText::kBewertung, CardField::Bewertung},     {SearchedText::kBemerkung, CardField::Bemerkung},
  };
  for (const auto& f : kFields) {
    // The term stands in the searched field of "Jazz" and in every other field of "Abend".
    auto cards = Shuffled();
    cards[2].card[f.field] = "q7";
    for (std::size_t i = 0; i < kCardFieldCount; ++i) {
      if (static_cast<CardField>(i) != f.field) cards[0].card.fields[i] = "q7";
    }
    const int32_t last = Write(cards);
    EXPECT_EQ(AllHits([&](int32_t from) { return FindNextFieldMatch(db_, last, from, f.which, {"Q7", "UND", ""}); }),
              std::vector<int32_t>{2})
        << static_cast<int>(f.which);
    // The same through a scan held across the answers, as marking will use it.
    CardScan scan(db_, last, {.cards = true});
    const TwoTermMatcher matcher({"q7", "ODER", "zz"});
    EXPECT_EQ(scan.FindNext(0, [&](const ScanItem& item) { return matcher.Matches(SearchedTextOf(item, f.which)); }),
              2);
    EXPECT_EQ(scan.FindNext(3, [&](const ScanItem& item) { return matcher.Matches(SearchedTextOf(item, f.which)); }),
              std::nullopt);
  }
}

TEST_F(ScanTest, TitleSearchTestsTheKeyAndWholeCardTheEditedTitle) {
  auto cards = Shuffled();
  cards[1].card[CardField::Titel] = "Neuer Name";  // edited: the key stays "Blues"
  const int32_t last = Write(cards);
  EXPECT_EQ(FindNextFieldMatch(db_, last, 0, SearchedText::kKey, {"blues", "UND", ""}), 1);
  EXPECT_EQ(FindNextFieldMatch(db_, last, 0, SearchedText::kKey, {"neuer", "UND", ""}), std::nullopt);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, "neuer"), 1);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, "blues"), std::nullopt);
}

TEST_F(ScanTest, TitleSearchNeedsOnlyTheIndex) {
  const int32_t last = Write(Shuffled());
  EraseFile(db_.mus);
  EraseFile(db_.dat);
  EXPECT_EQ(FindNextFieldMatch(db_, last, 0, SearchedText::kKey, {"z", "UND", ""}), 2);
  EXPECT_EQ(IoCodeOf([&] { FindNextWholeCardMatch(db_, last, 0, "z"); }), kFileNotFound);
}

TEST_F(ScanTest, WholeCardSearchCoversTheNineFieldsOnly) {
  auto cards = Shuffled();
  cards[1].card[CardField::Bemerkung] = "Geschenk von Tante Erna";
  cards[2].card[CardField::Art] = "CD";
  cards[2].card[CardField::Gesamtdauer] = "71:30";
  cards[3].tracks.row_count = 1;
  cards[3].tracks.row(1) = {"Erna tanzt", "Erna", "3:00"};
  cards[3].card.marked = 1;
  const int32_t last = Write(cards);
  EXPECT_EQ(AllHits([&](int32_t from) { return FindNextWholeCardMatch(db_, last, from, "erna"); }),
            std::vector<int32_t>{1});
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, "cd"), 2);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, "71:3"), 2);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, ""), std::nullopt);
}

TEST_F(ScanTest, TrackListSearchOffersEachCardOnce) {
  auto cards = Shuffled();
  cards[1].tracks.row_count = 6;
  for (int r = 1; r <= 5; ++r) {
    cards[1].tracks.row(r) = {"Lied " + std::to_string(r), "Die Tonraeuber", "4:1" + std::to_string(r)};
  }
  cards[1].tracks.row(6) = {"Tonraeuber-Medley", "", "9:59"};
  cards[3].tracks.row_count = 1;
  cards[3].tracks.row(1) = {"Zugabe", "die TONRAEUBER", "2:00"};
  const int32_t last = Write(cards);
  const auto find = [&](int32_t from) { return FindNextTrackListMatch(db_, last, from, "tonraeuber"); };
  EXPECT_EQ(AllHits(find), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(find(2), 3);
}

TEST_F(ScanTest, TrackListSearchSkipsTimesAndRowsAfterTheCount) {
  auto cards = Shuffled();
  cards[0].tracks.row_count = 2;
  cards[0].tracks.row(1) = {"Eins", "A", "12:34"};
  cards[0].tracks.row(2) = {"Zwei", "B", "0:00"};
  cards[0].tracks.row(3) = {"Stale Rest", "Stale", "1:00"};  // after the count: not a track
  cards[2].tracks.row_count = 0;
  cards[2].tracks.row(1) = {"Stale Rest", "Stale", "1:00"};
  const int32_t last = Write(cards);
  EXPECT_EQ(FindNextTrackListMatch(db_, last, 0, "12:3"), std::nullopt);
  EXPECT_EQ(FindNextTrackListMatch(db_, last, 0, "stale"), std::nullopt);
  EXPECT_EQ(FindNextTrackListMatch(db_, last, 0, "zwei"), 0);
  EraseFile(db_.mus);  // the track-list search reads no cards
  EXPECT_EQ(FindNextTrackListMatch(db_, last, 0, "b"), 0);
}

TEST_F(ScanTest, RecordOutsideTheFileIsReadPastEof) {
  for (const int32_t bad : {10, -1}) {
    auto cards = Shuffled();
    const int32_t last = Write(cards);
    cards[2].card[CardField::Herausgeber] = "Tonhaus";
    WriteCard(db_, cards[2].record, cards[2].card, false);
    WriteIndexEntry(db_, 3, {"Rock", bad}, false);  // position 3 names a record that is not there
    // A hit before the damaged position is still offered; the walk fails when it gets there.
    EXPECT_EQ(FindNextFieldMatch(db_, last, 0, SearchedText::kHerausgeber, {"tonhaus", "UND", ""}), 2) << bad;
    EXPECT_EQ(IoCodeOf([&] { FindNextFieldMatch(db_, last, 3, SearchedText::kHerausgeber, {"x", "UND", ""}); }),
              kReadPastEof)
        << bad;
    EXPECT_EQ(IoCodeOf([&] { FindNextWholeCardMatch(db_, last, 0, "nichts"); }), kReadPastEof) << bad;
    EXPECT_EQ(IoCodeOf([&] { FindNextTrackListMatch(db_, last, 0, "nichts"); }), kReadPastEof) << bad;
    // The title search reads no card, so the record number does not matter to it.
    EXPECT_EQ(FindNextFieldMatch(db_, last, 0, SearchedText::kKey, {"nichts", "UND", ""}), std::nullopt) << bad;
  }
}

TEST_F(ScanTest, LastIndexPastTheIndexIsReadPastEof) {
  const int32_t last = Write(Shuffled());
  EXPECT_EQ(FindNextFieldMatch(db_, last + 1, 0, SearchedText::kKey, {"jazz", "UND", ""}), 2);
  EXPECT_EQ(IoCodeOf([&] { FindNextFieldMatch(db_, last + 1, 0, SearchedText::kKey, {"x", "UND", ""}); }),
            kReadPastEof);
  EXPECT_EQ(FindNextWholeCardMatch(db_, -1, 0, "abend"), std::nullopt);  // no card at all
}

TEST_F(ScanTest, DamagedRowCountIsClampedInsideTheRecord) {
  auto cards = Shuffled();
  cards[2].tracks.row(100) = {"Letzter Titel", "Letzter Interpret", ""};
  cards[2].tracks.row(1).zeit = "zzq";  // rows past 100 would reach into the times
  const int32_t last = Write(cards);
  // "Jazz" has the highest record number, so its track list ends the .DAT file.
  std::vector<uint8_t> dat = ReadBytes(db_.dat);
  ASSERT_EQ(dat.size(), 4 * TrackListRecord::kSize);
  PutInt16(dat.data() + 3 * TrackListRecord::kSize, 30000);
  PutInt16(dat.data() + 2 * TrackListRecord::kSize, -5);  // "Abend"
  WriteBytes(db_.dat, dat);
  EXPECT_EQ(FindNextTrackListMatch(db_, last, 0, "letzter interpret"), 2);
  EXPECT_EQ(FindNextTrackListMatch(db_, last, 0, "zzq"), std::nullopt);
  std::vector<int> counts;
  ForEachCard(db_, last, {.tracks = true}, [&](const ScanItem& item) { counts.push_back(item.tracks().row_count()); });
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 100, 0}));
}

TEST_F(ScanTest, LengthBytesAboveTheCapacityAreClamped) {
  auto cards = Shuffled();
  cards[1].card[CardField::Jahr] = "1990";
  cards[1].card[CardField::Art] = "LP";
  const std::string long_key(50, 'k');
  cards[1].key = long_key;
  const int32_t last = Write({cards[1]});
  std::vector<uint8_t> mus = ReadBytes(db_.mus);
  mus[CardFieldLayout(CardField::Jahr).offset] = 200;  // Jahr has room for 4
  WriteBytes(db_.mus, mus);
  std::vector<uint8_t> idx = ReadBytes(db_.idx);
  idx[0] = 255;  // the key has room for 50
  WriteBytes(db_.idx, idx);
  std::string jahr;
  std::string key;
  ForEachCard(db_, last, {.cards = true}, [&](const ScanItem& item) {
    jahr = item.card()[CardField::Jahr];
    key = item.key();
  });
  EXPECT_EQ(jahr, "1990");
  EXPECT_EQ(key, long_key);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, "1990\x02"), std::nullopt);
}

TEST_F(ScanTest, ForEachAndFindPrevWalkTheIndexOrder) {
  auto cards = Shuffled();
  cards[0].card.marked = 1;
  cards[2].card.marked = 1;
  const int32_t last = Write(cards);
  std::vector<std::string> titles;
  std::vector<int32_t> records;
  ForEachCard(db_, last, {.cards = true}, [&](const ScanItem& item) {
    titles.emplace_back(item.card()[CardField::Titel]);
    records.push_back(item.record_number());
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"Abend", "Blues", "Jazz", "Rock"}));
  EXPECT_EQ(records, (std::vector<int32_t>{2, 0, 3, 1}));

  CardScan scan(db_, last, {.cards = true});
  const auto marked = [](const ScanItem& item) { return item.card().marked() == 1; };
  EXPECT_EQ(scan.FindPrev(3, marked), 2);
  EXPECT_EQ(scan.FindPrev(1, marked), 0);
  EXPECT_EQ(scan.FindPrev(-1, marked), std::nullopt);
  EXPECT_EQ(scan.FindPrev(99, marked), 2);
  EXPECT_EQ(scan.FindNext(1, marked), 2);
  EXPECT_EQ(scan.FindNext(3, marked), std::nullopt);
  EXPECT_EQ(scan.FindNext(-5, marked), 0);
}

// More cards than one block of index entries, so that the walk reads several blocks.
TEST_F(ScanTest, LongIndexIsReadBlockByBlock) {
  constexpr int kCards = 9000;
  {
    RecordFile idx(db_.idx, IndexEntry::kSize, RecordFile::Mode::Create);
    RecordFile mus(db_.mus, CardRecord::kSize, RecordFile::Mode::Create);
    std::vector<uint8_t> entries(kCards * IndexEntry::kSize);
    std::vector<uint8_t> records(kCards * CardRecord::kSize);
    for (int p = 0; p < kCards; ++p) {
      const int32_t record = kCards - 1 - p;
      char key[16];
      std::snprintf(key, sizeof key, "K%05d", p);
      EncodeIndexEntry({key, record},
                       std::span<uint8_t, IndexEntry::kSize>(&entries[p * IndexEntry::kSize], IndexEntry::kSize));
      CardRecord card;
      card[CardField::Titel] = key;
      card.marked = p % 4000 == 3999 ? 1 : 0;
      EncodeCard(card, std::span<uint8_t, CardRecord::kSize>(&records[record * CardRecord::kSize], CardRecord::kSize));
    }
    idx.WriteBlock(0, kCards, entries);
    mus.WriteBlock(0, kCards, records);
  }
  const int32_t last = kCards - 1;
  CardScan scan(db_, last, {.cards = true});
  const auto marked = [](const ScanItem& item) { return item.card().marked() == 1; };
  EXPECT_EQ(scan.FindNext(0, marked), 3999);
  EXPECT_EQ(scan.FindNext(4000, marked), 7999);
  EXPECT_EQ(scan.FindNext(8000, marked), std::nullopt);
  EXPECT_EQ(scan.FindPrev(last, marked), 7999);
  EXPECT_EQ(scan.FindPrev(7998, marked), 3999);
  EXPECT_EQ(FindNextFieldMatch(db_, last, 0, SearchedText::kKey, {"k08765", "UND", ""}), 8765);
  int visited = 0;
  bool in_order = true;
  ForEachCard(db_, last, {.cards = true}, [&](const ScanItem& item) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05d", visited);
    in_order = in_order && item.card()[CardField::Titel] == key && item.position() == visited;
    ++visited;
  });
  EXPECT_EQ(visited, kCards);
  EXPECT_TRUE(in_order);
  // A long walk tests the card file front to back, and still meets a damaged entry where
  // the walk in title order would.
  WriteIndexEntry(db_, 8500, {"K08500", 99999}, false);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 0, "k08400"), 8400);
  EXPECT_EQ(IoCodeOf([&] { FindNextWholeCardMatch(db_, last, 0, "nichts"); }), kReadPastEof);
  EXPECT_EQ(IoCodeOf([&] { FindNextFieldMatch(db_, last, 8000, SearchedText::kArt, {"x", "UND", ""}); }), kReadPastEof);
  EXPECT_EQ(FindNextWholeCardMatch(db_, last, 8501, "k08999"), 8999);
}

// The held walks hand out the same hits in the same order, and end with the same error, as
// the search made anew for each step: over an index in no order of the records, with a
// record named twice (inside the windows and across them), for a term on most cards, on no
// card, on a card near the start and one far on, with a damaged entry inside the first
// small windows, inside the later ones and in the part whose bits come from the test of the
// whole file (also at the first position of a word of bits), and with LastIndex past the end
// of the index. In a file this small the whole-card search tests windows of 16 and 32
// positions, the walk with a first window of one position 1 to 32, before the whole file.
TEST_F(ScanTest, HeldWalkGivesTheHitsOfTheSearchMadeForEachStep) {
  constexpr int kCards = 3000;
  std::vector<int32_t> records(kCards);
  for (int p = 0; p < kCards; ++p) records[p] = (p * 1237) % kCards;  // 1237 is prime to 3000
  records[700] = records[10];
  records[2000] = records[5];
  const auto write = [&](const std::vector<int32_t>& named) {
    RecordFile idx(db_.idx, IndexEntry::kSize, RecordFile::Mode::Create);
    RecordFile mus(db_.mus, CardRecord::kSize, RecordFile::Mode::Create);
    std::vector<uint8_t> entries(kCards * IndexEntry::kSize);
    std::vector<uint8_t> cards(kCards * CardRecord::kSize);
    for (int p = 0; p < kCards; ++p) {
      char key[16];
      std::snprintf(key, sizeof key, "K%04d", p);
      EncodeIndexEntry({key, named[p]},
                       std::span<uint8_t, IndexEntry::kSize>(&entries[p * IndexEntry::kSize], IndexEntry::kSize));
      CardRecord card;
      card[CardField::Titel] = key;
      card[CardField::Bemerkung] = std::string(p % 5 != 0 ? "oft" : "") + (p == 3 || p == 2900 ? " frueh" : "");
      EncodeCard(card, std::span<uint8_t, CardRecord::kSize>(&cards[records[p] * CardRecord::kSize], CardRecord::kSize));
    }
    idx.WriteBlock(0, kCards, entries);
    mus.WriteBlock(0, kCards, cards);
  };
  // The hits from position 0 on, one after the other, and the code of the error that ends them.
  const auto hits_of = [](const std::function<std::optional<int32_t>(int32_t)>& find_next) {
    std::vector<int32_t> hits;
    int code = 0;
    try {
      for (std::optional<int32_t> p = find_next(0); p; p = find_next(*p + 1)) hits.push_back(*p);
    } catch (const IoError& e) {
      code = e.code();
    }
    return std::pair(hits, code);
  };
  const struct {
    int damaged;  // the position whose entry names a record past the file, or -1
    int32_t last;
    int expected_code;
  } kIndexes[] = {{-1, kCards - 1, 0},
                  {5, kCards - 1, kReadPastEof},            {30, kCards - 1, kReadPastEof},
                  {900, kCards - 1, kReadPastEof},          {48 + 64 * 30, kCards - 1, kReadPastEof},
                  {2500, kCards - 1, kReadPastEof},
                  {-1, kCards + 2, kReadPastEof}};
  for (const auto& index : kIndexes) {
    std::vector<int32_t> named = records;
    if (index.damaged >= 0) named[index.damaged] = kCards + 7;
    write(named);
    for (const std::string term : {"oft", "nie", "frueh"}) {
      const auto each_step = hits_of([&](int32_t from) { return FindNextWholeCardMatch(db_, index.last, from, term); });
      EXPECT_EQ(each_step.second, index.expected_code) << term << " " << index.damaged << " " << index.last;
      WholeCardSearch search(db_, index.last, term);
      EXPECT_EQ(hits_of([&](int32_t from) { return search.FindNext(from); }), each_step)
          << term << " " << index.damaged << " " << index.last;
      const TermMatcher matcher(term);
      CardScan scan(db_, index.last, {.cards = true});
      RecordMatchWalk small_windows(
          scan, {.cards = true}, [&](const uint8_t* card) { return CardContainsTerm(CardView(card), matcher); },
          CardRecord::kSize, 1);
      EXPECT_EQ(hits_of([&](int32_t from) { return small_windows.FindNext(from); }), each_step)
          << term << " " << index.damaged << " " << index.last;
    }
  }
}

TEST_F(ScanTest, RecordOrderVisitsEveryPositionOnceInFileOrder) {
  const int32_t last = Write(Shuffled());  // records 2, 0, 3, 1 in title order
  for (const ScanFiles files : {ScanFiles{.cards = true}, ScanFiles{.tracks = true}, ScanFiles{.cards = true, .tracks = true}}) {
    std::vector<int32_t> records;
    std::vector<int32_t> positions;
    std::vector<std::string> keys;
    ForEachCardInRecordOrder(db_, last, files, [&](const ScanItem& item) {
      records.push_back(item.record_number());
      positions.push_back(item.position());
      keys.emplace_back(item.key());
      if (files.cards) {
        EXPECT_EQ(item.card()[CardField::Titel], item.key());
      }
      if (files.tracks) {
        EXPECT_EQ(item.tracks().row_count(), 0);
      }
    });
    EXPECT_EQ(records, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 0, 2}));
    EXPECT_EQ(keys, (std::vector<std::string>{"Blues", "Rock", "Abend", "Jazz"}));
  }
  std::vector<int32_t> positions;  // no record file: nothing to order by
  ForEachCardInRecordOrder(db_, last, {}, [&](const ScanItem& item) { positions.push_back(item.position()); });
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 2, 3}));
  ForEachCardInRecordOrder(db_, -1, {.cards = true}, [&](const ScanItem&) { ADD_FAILURE() << "no card"; });
}

// The index of a repaired or copied database may name a record twice or leave one out: the
// walk still visits every position once, by record number, the positions of one record in
// index order, each with its own record.
TEST_F(ScanTest, RecordOrderVisitsRecordsNamedTwiceAndLeavesOutRecordsNotNamed) {
  for (int32_t r = 0; r < 5; ++r) WriteCard(db_, r, Card("R" + std::to_string(r), r).card, true);
  const std::vector<int32_t> cases[] = {
      {3, 0, 4, 2, 1},     // each record once
      {4, 0, 2},           // records 1 and 3 not named
      {2, 0, 2, 1, 0, 2},  // named twice and three times
      {1, 1},
  };
  for (const std::vector<int32_t>& named : cases) {
    for (std::size_t p = 0; p < named.size(); ++p) WriteIndexEntry(db_, static_cast<int64_t>(p), {"K", named[p]}, true);
    const auto last = static_cast<int32_t>(named.size()) - 1;
    WriteLastIndex(db_, last, true);
    std::vector<std::pair<int32_t, int32_t>> expected;  // (record, position), sorted
    for (std::size_t p = 0; p < named.size(); ++p) expected.emplace_back(named[p], static_cast<int32_t>(p));
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<int32_t, int32_t>> visited;
    ForEachCardInRecordOrder(db_, last, {.cards = true}, [&](const ScanItem& item) {
      visited.emplace_back(item.record_number(), item.position());
      EXPECT_EQ(item.card()[CardField::Titel], "R" + std::to_string(item.record_number()));
    });
    EXPECT_EQ(visited, expected) << named.size() << " positions";
  }
}

// In record order a damaged index fails before the first card is visited, so that nothing
// is done with part of the cards.
TEST_F(ScanTest, RecordOrderChecksTheIndexFirst) {
  for (const int32_t bad : {10, -1}) {
    const int32_t last = Write(Shuffled());
    WriteIndexEntry(db_, 3, {"Rock", bad}, false);
    int visited = 0;
    EXPECT_EQ(IoCodeOf([&] { ForEachCardInRecordOrder(db_, last, {.cards = true}, [&](const ScanItem&) { ++visited; }); }),
              kReadPastEof);
    EXPECT_EQ(IoCodeOf([&] { ForEachCardInRecordOrder(db_, last + 1, {.tracks = true}, [&](const ScanItem&) { ++visited; }); }),
              kReadPastEof);
    EXPECT_EQ(visited, 0) << bad;
  }
}

// An empty index is read, not mapped: a LastIndex far past it fails before any room is
// taken for the entries it claims (2^31 of them would be 118 GB).
TEST_F(ScanTest, RecordOrderOverAnEmptyIndexTakesNoRoomForAHugeLastIndex) {
  Write(Shuffled());
  WriteBytes(db_.idx, {});
  EXPECT_EQ(IoCodeOf([&] { ForEachCardInRecordOrder(db_, 0x7FFFFFFF, {.cards = true}, [](const ScanItem&) {}); }),
            kReadPastEof);
}

// Another program (or a drive going away) shortens a file while a scan reads it: the scan
// ends with "Lesen nach Dateiende (EOF)" and the program goes on. Cut to nothing, the next
// record read faults; cut inside the last page, the lost bytes read as zeros and the end
// of the walk notices the shorter file.
TEST_F(ScanTest, FileShortenedUnderTheScanIsReadPastEof) {
  const struct {
    ScanFiles files;
    std::string CardDatabase::*file;
    bool to_nothing;
  } kCases[] = {
      {{.cards = true}, &CardDatabase::mus, true},
      {{.tracks = true}, &CardDatabase::dat, true},
      {{.cards = true}, &CardDatabase::mus, false},
  };
  constexpr int kCards = 64;
  std::vector<TestCard> cards;
  for (int p = 0; p < kCards; ++p) {
    char key[16];
    std::snprintf(key, sizeof key, "K%02d", p);
    cards.push_back(Card(key, kCards - 1 - p));  // the walk starts at the end of the files
    cards.back().tracks.row_count = 1;
    cards.back().tracks.row(1) = {key, "Band", "1:00"};
  }
  for (const auto& c : kCases) {
    const int32_t last = Write(cards);
    const std::string& path = db_.*c.file;
    const auto size = static_cast<off_t>(ReadBytes(path).size());
    const unsigned events = MappedRecordFile::damage_events();
    int visited = 0;
    const int code = IoCodeOf([&] {
      ForEachCard(db_, last, c.files, [&](const ScanItem& item) {
        if (visited++ == 0) {
          ASSERT_EQ(::truncate(path.c_str(), c.to_nothing ? 0 : size - 10), 0);
        }
        read_sink_ += c.files.cards ? item.card()[CardField::Titel].size() : item.tracks().title(1).size();
      });
    });
    EXPECT_EQ(code, kReadPastEof) << path << c.to_nothing;
    if (c.to_nothing) {
      EXPECT_EQ(visited, 1) << path;  // the item whose record was cut off is the last one
      EXPECT_GT(MappedRecordFile::damage_events(), events);
    } else {
      EXPECT_EQ(visited, kCards);
    }
    // The files written anew are read as before.
    const int32_t again = Write(cards);
    EXPECT_EQ(FindNextWholeCardMatch(db_, again, 0, "k63"), kCards - 1);
    EXPECT_EQ(FindNextTrackListMatch(db_, again, 0, "k05"), 5);
  }
}

}  // namespace
}  // namespace musik
