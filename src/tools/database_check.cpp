/*
 * Checks the four files of a card database against each other and collects, side by side, a German
 * problem line for each deviation and a plan holding the corrected bytes and lengths. The steps
 * depend on one another: the file sizes decide how many entries can be read, LastIndex how many of
 * them count, and those entries yield the list of record numbers that the walks over cards and
 * track lists follow. Later steps only refine what earlier ones left in the shared members, so
 * their order is fixed. A second, simpler path reads figures such as card count, marked cards and
 * surplus bytes without looking for problems.
 */
#include "tools/database_check.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "scan/mapped_file.h"
#include "store/cp1252.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "tools/field_names.h"

namespace musik {
namespace {

constexpr std::size_t kEntrySize = IndexEntry::kSize;
constexpr std::size_t kCardSize = CardRecord::kSize;
constexpr std::size_t kTracksSize = TrackListRecord::kSize;

// Opened with a record size of 1, so that the record count is the length in bytes, including a
// partial last record.
int64_t FileSize(const std::string& path) {
  RecordFile file(path, 1, RecordFile::Mode::Read);
  const int64_t size = file.RecordCount();
  file.Close();
  return size;
}

// Reads exactly `size` bytes from the start. A file that yields fewer is an IoError, so callers
// can index the result without further length checks.
std::vector<uint8_t> ReadAll(const std::string& path, int64_t size) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  RecordFile file(path, 1, RecordFile::Mode::Read);
  if (file.ReadBlock(0, bytes.size(), bytes) != bytes.size()) throw IoError(kReadPastEof);
  file.Close();
  return bytes;
}

// The bytes of the card and track files after the record `highest` (-1: none is named).
Surplus SurplusAfter(int64_t highest, int64_t card_bytes, int64_t track_bytes) {
  // With `highest` 9 ten records are in use and the bytes after the tenth count; with -1 `end` is
  // 0 and the whole files are surplus. The maximum with 0 is needed because a file may be shorter
  // than the named records require.
  const int64_t end = highest + 1;
  return {.cards = std::max<int64_t>(0, card_bytes - end * static_cast<int64_t>(kCardSize)),
          .tracks = std::max<int64_t>(0, track_bytes - end * static_cast<int64_t>(kTracksSize))};
}

// A key as the message shows it, in UTF-8.
std::string Quoted(std::string_view key) { return "\u201E" + Cp1252ToUtf8(key) + "\u201C"; }

std::string Records(int64_t n) { return std::to_string(n) + (n == 1 ? " Satz" : " Sätze"); }

// One record file that a walk over the named records reads: mapped where it can be, its
// partial last record (if any) completed with zeros as the repair completes it.
class RecordSource {
 public:
  // `whole_` counts only complete records. If records had 100 bytes, a file of 250 would give 2
  // whole ones and a rest of 50, which goes to the front of a zeroed buffer of 100.
  RecordSource(const std::string& path, std::size_t record_size, int64_t size)
      : file_(path, record_size), whole_(size / static_cast<int64_t>(record_size)) {
    const int64_t rest = size % static_cast<int64_t>(record_size);
    if (rest != 0) {
      tail_.assign(record_size, 0);
      RecordFile raw(path, 1, RecordFile::Mode::Read);
      // The record size of 1 lets the read start and end at any byte, which a read in whole
      // records could not do for the partial one.
      raw.ReadBlock(whole_ * static_cast<int64_t>(record_size), static_cast<std::size_t>(rest), tail_);
      raw.Close();
    }
  }
  // Before a track list is checked: fetching the records a few ahead keeps the walk from
  // waiting for memory. Two steps: the row count of `far` first, then the rows that the row
  // count of `ahead`, fetched earlier, says are used.
  void PrefetchTrackRows(int64_t far, int64_t ahead) const {
    // Without a mapping there are no addresses to fetch ahead.
    if (!file_.mapped()) return;
    file_.Prefetch(far, 0);
    // `ahead` is -1 near the end of the walk and may also name the partial record or one past the
    // file. None of these may be read through the mapping, and the next line does read the row
    // count.
    if (ahead < 0 || ahead >= whole_) return;
    const uint8_t* record = file_.mapped_records() + static_cast<std::size_t>(ahead) * kTracksSize;
    // The stored count is unchecked at this point. Clamping it keeps a damaged value from running
    // the loops far outside the record.
    const auto rows = static_cast<std::size_t>(ClampRowCount(GetInt16(record)));
    // One fetch for each 64 bytes: 10 rows give the offsets 0, 64, 128, 192 and 256 in both
    // columns, while the time loop below stops after offset 0, since 10 * 6 is 60.
    for (std::size_t offset = 0; offset <= rows * 26; offset += 64) {
      file_.Prefetch(ahead, TrackListRecord::kTitleOffset + offset);
      file_.Prefetch(ahead, TrackListRecord::kPerformerOffset + offset);
    }
    for (std::size_t offset = 0; offset <= rows * 6; offset += 64) {
      file_.Prefetch(ahead, TrackListRecord::kTimeOffset + offset);
    }
  }
  // Any `n` from `whole_` on gets the completed partial record, so callers must stay below the
  // record count that includes it. Without a partial record the buffer is empty and such an `n`
  // has no bytes behind it.
  const uint8_t* Record(int64_t n) { return n < whole_ ? file_.Record(n) : tail_.data(); }
  void CheckIntact() const { file_.CheckIntact(); }
  // Distance in steps of the walk. Row counts are requested at twice this distance, 24 records
  // ahead, so that they have had 12 steps to arrive when the rows are fetched.
  static constexpr std::size_t kAhead = 12;

 private:
  MappedRecordFile file_;
  int64_t whole_;
  std::vector<uint8_t> tail_;
};

// The state of one diagnosis. An object serves for a single Run, which moves the result out, and
// the database it was given must outlive it.
class Checker {
 public:
  explicit Checker(const CardDatabase& db) : db_(db) {}
  Diagnosis Run();

 private:
  void Add(DatabaseProblem::Kind kind, const std::string& file, std::string where, std::string what,
           std::string repair) {
    result_.problems.push_back({kind, file, std::move(where), std::move(what), std::move(repair)});
  }
  void CheckFileLengths();
  std::size_t CheckLastIndex(std::size_t whole_entries);
  void SelectEntries(std::size_t candidates);
  void CheckOrder();
  void CheckCards();
  void CheckTracks();

  const CardDatabase& db_;
  Diagnosis result_;
  // An alias into `result_`. In a copied Checker it would still refer to the plan of the original.
  RepairPlan& plan_ = result_.plan;
  int64_t sizes_[4] = {};  // .MUS, .IDX, .TAG, .DAT
  // Only the entries that count, as read from the file. Corrections are made in the plan's copy,
  // never here.
  std::vector<uint8_t> index_;
  int64_t card_records_ = 0;   // after completing a partial record
  int64_t track_records_ = 0;  // the same
  std::vector<std::size_t> kept_;  // positions of the valid entries, in index order
  // The records the valid entries name, ascending: the walks over the cards and track lists
  // read these and nothing else, so that they take the time of the index, not of the files.
  std::vector<int32_t> named_;
  // Set by each step after which the kept entries no longer match the file: a partial entry, a
  // capped key length, a removed entry or a new order. Only then does Run put an index into the
  // plan.
  bool index_changed_ = false;
};

// Runs the steps in the order their shared members need. A journal, intact or damaged, is reported
// but does not end the diagnosis: the files are examined after it as they stand.
Diagnosis Checker::Run() {
  const std::string journal = JournalPath(db_);
  if (FileExists(journal)) {
    plan_.journal = true;
    try {
      CheckJournal(db_);
      Add(DatabaseProblem::Kind::kJournal, journal, "", "Journal einer unterbrochenen Änderung",
          "macht die unterbrochene Änderung rückgängig");
    } catch (const DamagedJournal& e) {
      // The repair cannot undo the change either: it refuses, as the open does.
      Add(DatabaseProblem::Kind::kJournal, journal, "",
          e.foreign() ? "Journal gehört nicht zu dieser Datenbank" : "Journal beschädigt",
          "nicht möglich, die Datenbank wird nicht geöffnet, damit keine Karte verloren geht; "
          "musik repair --protokoll-beiseite legt das Journal beiseite");
    }
  }
  const std::string* paths[4] = {&db_.mus, &db_.idx, &db_.tag, &db_.dat};
  for (int i = 0; i < 4; ++i) sizes_[i] = FileSize(*paths[i]);
  CheckFileLengths();
  // Only the entries that count are read: the stale ones after LastIndex are not the index.
  const auto whole_entries = static_cast<std::size_t>(sizes_[1] / static_cast<int64_t>(kEntrySize));
  const std::size_t candidates = CheckLastIndex(whole_entries);
  // Cannot run past the file, since CheckLastIndex returns no more than the whole entries.
  index_ = ReadAll(db_.idx, static_cast<int64_t>(candidates * kEntrySize));
  SelectEntries(candidates);
  CheckOrder();
  CheckCards();
  CheckTracks();

  // `named_` is ascending, so its last element is the highest record in use.
  result_.surplus = SurplusAfter(named_.empty() ? -1 : named_.back(), sizes_[0], sizes_[3]);
  const auto kept_last = static_cast<int32_t>(kept_.size()) - 1;
  // Until here `plan_.last_index` holds the value read from the .TAG. If that was 9 and two of the
  // ten entries were dropped, `kept_last` is 7 and the .TAG must be rewritten. An empty index
  // gives -1, which is a regular value.
  if (kept_last != plan_.last_index || sizes_[2] % 4 != 0 || sizes_[2] < 4) {
    plan_.rewrite_last_index = true;
    plan_.last_index = kept_last;
  }
  if (index_changed_) {
    plan_.rewrite_index = true;
    plan_.index.resize(kept_.size() * kEntrySize);
    // Copies the entries in the order of `kept_`, which leaves out dropped ones and carries any
    // new sort order.
    for (std::size_t k = 0; k < kept_.size(); ++k) {
      uint8_t* to = plan_.index.data() + k * kEntrySize;
      std::memcpy(to, index_.data() + kept_[k] * kEntrySize, kEntrySize);
      // The first byte of an entry is its key length. Capping it here completes the repair that
      // SelectEntries announced for overlong lengths.
      to[0] = std::min<uint8_t>(to[0], IndexEntry::kKeyCapacity);
    }
  }
  return std::move(result_);
}

// Reports lengths that are no multiple of the record size and derives the record counts that the
// later range checks use. Partial records of .MUS and .DAT are completed and counted, whereas a
// partial index entry is dropped.
void Checker::CheckFileLengths() {
  struct File {
    const std::string& path;
    int64_t size;
    std::size_t record_size;
    const char* repair;
  };
  const File files[] = {
      {db_.mus, sizes_[0], kCardSize, "füllt den letzten Satz mit Nullen auf"},
      {db_.idx, sizes_[1], kEntrySize, "schreibt den Index neu ohne den unvollständigen Eintrag"},
      {db_.tag, sizes_[2], kLastIndexSize, "schreibt LastIndex neu"},
      {db_.dat, sizes_[3], kTracksSize, "füllt den letzten Satz mit Nullen auf"},
  };
  for (const File& f : files) {
    const auto record_size = static_cast<int64_t>(f.record_size);
    if (f.size % record_size == 0) continue;
    Add(DatabaseProblem::Kind::kFileLength, f.path, "",
        "Länge " + std::to_string(f.size) + " Bytes ist kein Vielfaches der Satzgröße " + std::to_string(record_size),
        f.repair);
  }
  // The bytes missing from the last record: with records of 100 bytes, a length of 250 would give
  // 50. The division below then comes out even and counts 3 records.
  plan_.cards_padding = sizes_[0] % static_cast<int64_t>(kCardSize) == 0
                            ? 0
                            : static_cast<int64_t>(kCardSize) - sizes_[0] % static_cast<int64_t>(kCardSize);
  plan_.tracks_padding = sizes_[3] % static_cast<int64_t>(kTracksSize) == 0
                             ? 0
                             : static_cast<int64_t>(kTracksSize) - sizes_[3] % static_cast<int64_t>(kTracksSize);
  card_records_ = (sizes_[0] + plan_.cards_padding) / static_cast<int64_t>(kCardSize);
  track_records_ = (sizes_[3] + plan_.tracks_padding) / static_cast<int64_t>(kTracksSize);
  plan_.tracks_records = track_records_;
  plan_.cards_records = card_records_;
  // Starting at the present count means no extension; CheckTracks raises it when a named record
  // lies beyond the end.
  plan_.tracks_extend_to = track_records_;
  // The partial entry is not among the whole entries, so writing the index anew is enough to
  // remove it.
  if (sizes_[1] % static_cast<int64_t>(kEntrySize) != 0) index_changed_ = true;
}

// The number of positions that count: 0..LastIndex, or every whole entry when the .TAG is out
// of range or unreadable.
std::size_t Checker::CheckLastIndex(std::size_t whole_entries) {
  const auto all = static_cast<int64_t>(whole_entries);
  const std::string repair_text = "setzt LastIndex auf die Zahl der gültigen Einträge − 1";
  if (sizes_[2] < 4) {
    // No count of kept entries can give this value, so Run will always plan a new LastIndex.
    plan_.last_index = INT32_MIN;
    // An empty file passes the length check, as 0 is a multiple of any size, and therefore needs
    // its own message. One to three bytes have been reported there.
    if (sizes_[2] == 0) Add(DatabaseProblem::Kind::kLastIndex, db_.tag, "", "LastIndex fehlt", repair_text);
    return whole_entries;
  }
  const std::vector<uint8_t> tag = ReadAll(db_.tag, 4);
  const int32_t last_index = GetInt32(tag.data());
  plan_.last_index = last_index;
  // -1 is valid and means an empty index; it leads to 0 positions at the end of this method.
  if (last_index < -1) {
    Add(DatabaseProblem::Kind::kLastIndex, db_.tag, "", "LastIndex " + std::to_string(last_index) + " liegt unter −1",
        repair_text);
    return whole_entries;
  }
  // Widened before adding 1, so that the largest 32-bit value does not overflow. With 10 whole
  // entries 9 is the highest value accepted; 10 is reported and all ten entries are examined.
  if (static_cast<int64_t>(last_index) + 1 > all) {
    Add(DatabaseProblem::Kind::kLastIndex, db_.tag, "",
        "LastIndex " + std::to_string(last_index) + " reicht über das Ende des Index (" + std::to_string(all) +
            " Einträge)",
        repair_text);
    return whole_entries;
  }
  return static_cast<std::size_t>(last_index) + 1;
}

// Works in two stages. The first collects the distinct records in `named_` and the repeated
// positions in `repeats`; the second goes through the positions in order, reports the problems and
// fills `kept_`. Of several entries for one record the first stays.
void Checker::SelectEntries(std::size_t candidates) {
  const auto record_at = [&](std::size_t p) {
    return GetInt32(index_.data() + p * kEntrySize + IndexEntry::kRecordNumberOffset);
  };
  // The upper bound includes a partial last card record, because the repair completes it.
  const auto in_range = [&](int32_t record) { return record >= 0 && record < card_records_; };
  int64_t highest = -1;
  for (std::size_t p = 0; p < candidates; ++p) {
    if (const int32_t record = record_at(p); in_range(record)) highest = std::max<int64_t>(highest, record);
  }
  // The records named, ascending, and for each position that repeats a record number the
  // position of its first entry. Where the records lie close together, as they do, one bit for
  // each record up to the highest finds them in one pass; where they are spread wide (a few
  // entries in a huge file) the entries are sorted by record number instead, so that the
  // memory goes with the index, not with the files.
  std::vector<std::pair<uint32_t, uint32_t>> repeats;
  // The bitmap thus costs at most about 8 bytes per entry plus 128 KiB. For 1000 entries the limit
  // is 64,000 + 1,048,576 = 1,112,576; from that record number on the sort is used.
  if (highest < static_cast<int64_t>(64 * candidates) + (int64_t{1} << 20)) {
    // Rounds up to whole words: highest 63 needs one, 64 needs two, and -1, when no entry is in
    // range, needs none.
    std::vector<uint64_t> seen(static_cast<std::size_t>(highest + 64) / 64);
    std::vector<uint32_t> repeated;
    for (std::size_t p = 0; p < candidates; ++p) {
      const int32_t record = record_at(p);
      if (!in_range(record)) continue;
      uint64_t& word = seen[static_cast<std::size_t>(record) / 64];
      const uint64_t bit = uint64_t{1} << (record % 64);
      // The first entry of a record only sets the bit, so just the second and later positions land
      // in `repeated`.
      if ((word & bit) != 0) repeated.push_back(static_cast<uint32_t>(p));
      word |= bit;
    }
    for (std::size_t w = 0; w < seen.size(); ++w) {
      // Takes the lowest set bit and then clears it, which yields ascending numbers: word 1 with
      // bits 0 and 2 set gives the records 64 and 66.
      for (uint64_t bits = seen[w]; bits != 0; bits &= bits - 1) {
        named_.push_back(static_cast<int32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
      }
    }
    // The bitmap tells that a record was seen but not where, so a second pass looks up the first
    // positions, and only if there are repeats. For record 7 at positions 2, 5 and 9 `repeats`
    // receives (5, 2) and (9, 2). UINT32_MAX stands for not yet found.
    if (!repeated.empty()) {
      std::unordered_map<int32_t, uint32_t> first_of;
      for (const uint32_t p : repeated) first_of.emplace(record_at(p), UINT32_MAX);
      for (std::size_t p = 0; p < candidates; ++p) {
        const auto it = first_of.find(record_at(p));
        if (it != first_of.end() && it->second == UINT32_MAX) it->second = static_cast<uint32_t>(p);
      }
      for (const uint32_t p : repeated) repeats.emplace_back(p, first_of[record_at(p)]);
    }
  } else {
    std::vector<std::pair<int32_t, uint32_t>> by_record;
    for (std::size_t p = 0; p < candidates; ++p) {
      if (const int32_t record = record_at(p); in_range(record)) by_record.emplace_back(record, static_cast<uint32_t>(p));
    }
    // Pairs sort by record and then by position, so each run of equal records begins with its
    // earliest entry, the one that is kept.
    std::sort(by_record.begin(), by_record.end());
    uint32_t first = 0;
    for (std::size_t k = 0; k < by_record.size(); ++k) {
      if (k > 0 && by_record[k].first == by_record[k - 1].first) {
        repeats.emplace_back(by_record[k].second, first);
      } else {
        first = by_record[k].second;
        named_.push_back(by_record[k].first);
      }
    }
  }
  // The sorted branch delivers repeats grouped by record. In order of position they can be
  // followed with a single iterator in the loop below.
  std::sort(repeats.begin(), repeats.end());
  auto repeat = repeats.begin();
  kept_.reserve(named_.size());
  for (std::size_t p = 0; p < candidates; ++p) {
    const uint8_t* entry = index_.data() + p * kEntrySize;
    const int32_t record = record_at(p);
    const std::string where = "Position " + std::to_string(p);
    // An overlong key length does not remove the entry, so the same position may also be reported
    // by one of the checks that follow.
    if (entry[0] > IndexEntry::kKeyCapacity) {
      Add(DatabaseProblem::Kind::kLengthByte, db_.idx, where + ", Schlüssel",
          "Längenbyte " + std::to_string(entry[0]) + " über der Kapazität 50", "begrenzt die Länge auf 50");
      index_changed_ = true;
    }
    if (record < 0 || record >= card_records_) {
      Add(DatabaseProblem::Kind::kPastEndOfCards, db_.idx, where,
          "Satznummer " + std::to_string(record) + " liegt außerhalb der .MUS (" + Records(card_records_) + ")",
          "entfernt den Eintrag");
      index_changed_ = true;
      continue;
    }
    // `repeats` holds only records in range, which the check above lets through, so the iterator
    // cannot be left behind at a skipped position.
    if (repeat != repeats.end() && repeat->first == p) {
      Add(DatabaseProblem::Kind::kDuplicateRecord, db_.idx, where,
          "Satznummer " + std::to_string(record) + " steht schon an Position " + std::to_string(repeat->second),
          "entfernt den Eintrag");
      index_changed_ = true;
      ++repeat;
      continue;
    }
    kept_.push_back(p);
  }
}

// Compares each kept entry with the one before it and reports each descent: keys A, C, B, D give
// one problem, at B. Dropped entries take no part, as their keys will not be in the repaired
// index.
void Checker::CheckOrder() {
  // Takes a place in `kept_`, not a position in the file; messages translate it with `kept_[k]`.
  const auto key = [&](std::size_t k) { return GetTextView(index_.data() + kept_[k] * kEntrySize, 50); };
  bool sorted = true;
  for (std::size_t k = 1; k < kept_.size(); ++k) {
    if (CompareKeys(key(k - 1), key(k)) <= 0) continue;
    sorted = false;
    Add(DatabaseProblem::Kind::kKeyOrder, db_.idx, "Position " + std::to_string(kept_[k]),
        "Schlüssel " + Quoted(key(k)) + " steht hinter " + Quoted(key(k - 1)), "sortiert den Index neu");
  }
  if (sorted) return;
  index_changed_ = true;
  // The places are sorted rather than `kept_` itself, because the comparison reads its keys
  // through `kept_`, which must not change meanwhile.
  std::vector<std::size_t> order(kept_.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal keys keep their order, as they were inserted.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return CompareKeys(key(a), key(b)) < 0; });
  std::vector<std::size_t> kept(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) kept[k] = kept_[order[k]];
  kept_ = std::move(kept);
}

// Checks the length byte of each text field in the named cards. SelectEntries admitted only
// numbers below `card_records_`, so each has a whole or a completed record behind it.
void Checker::CheckCards() {
  RecordSource cards(db_.mus, kCardSize, sizes_[0]);
  for (const int32_t n : named_) {
    const uint8_t* record = cards.Record(n);
    std::vector<uint8_t> fixed;
    for (std::size_t f = 0; f < kCardFieldCount; ++f) {
      const FieldLayout layout = kCardFieldLayouts[f];
      const uint8_t length = record[layout.offset];
      if (length <= layout.capacity) continue;
      // The record is copied at its first fault only, and further faults go into the same copy. A
      // card thus has at most one fix in the plan, a full record with all its lengths capped.
      if (fixed.empty()) fixed.assign(record, record + kCardSize);
      fixed[layout.offset] = static_cast<uint8_t>(layout.capacity);
      Add(DatabaseProblem::Kind::kLengthByte, db_.mus, "Satz " + std::to_string(n) + ", " + kCardFieldNames[f],
          "Längenbyte " + std::to_string(length) + " über der Kapazität " + std::to_string(layout.capacity),
          "begrenzt die Länge auf " + std::to_string(layout.capacity));
    }
    if (!fixed.empty()) plan_.card_fixes.emplace_back(n, std::move(fixed));
  }
  cards.CheckIntact();
}

// Checks the row count of each named track list and then the length bytes of its used rows. Rows
// beyond the count are not looked at.
void Checker::CheckTracks() {
  RecordSource tracks(db_.dat, kTracksSize, sizes_[3]);
  struct Column {
    const char* name;
    // Gives the offset of the column's length byte within the record, for a row counted from 1.
    std::size_t (*offset)(int);
    std::size_t capacity;
  };
  static constexpr Column kColumns[] = {{"Titel", TrackTitleOffset, TrackListRecord::kTitleCapacity},
                                        {"Interpret", TrackPerformerOffset, TrackListRecord::kPerformerCapacity},
                                        {"Zeit", TrackTimeOffset, TrackListRecord::kTimeCapacity}};
  for (std::size_t k = 0; k < named_.size(); ++k) {
    const int64_t n = named_[k];
    // -1 where the list has no record that many steps ahead.
    const auto ahead = [&](std::size_t steps) { return k + steps < named_.size() ? named_[k + steps] : -1; };
    tracks.PrefetchTrackRows(ahead(2 * RecordSource::kAhead), ahead(RecordSource::kAhead));
    if (n >= track_records_) {
      Add(DatabaseProblem::Kind::kPastEndOfTracks, db_.dat, "Satz " + std::to_string(n),
          "kein Titelverzeichnis (die .DAT hat " + Records(track_records_) + ")",
          "verlängert die .DAT mit leeren Titelverzeichnissen");
      // `named_` is ascending, so the last assignment is the largest: with 10 track lists and
      // cards 12 and 15 the value goes to 13 and then to 16.
      plan_.tracks_extend_to = n + 1;
      continue;
    }
    const uint8_t* record = tracks.Record(n);
    std::vector<uint8_t> fixed;
    const auto fix = [&] {
      if (fixed.empty()) fixed.assign(record, record + kTracksSize);
    };
    const int16_t stored = GetInt16(record);
    const int rows = ClampRowCount(stored);
    const std::string where = "Satz " + std::to_string(n);
    if (rows != stored) {
      // The copy must exist before the next line writes to it. A stored count of 130 becomes 100
      // and -5 becomes 0, and the loop below uses the corrected count.
      fix();
      PutInt16(fixed.data(), static_cast<int16_t>(rows));
      Add(DatabaseProblem::Kind::kRowCount, db_.dat, where,
          "Zeilenzahl " + std::to_string(stored) + " liegt außerhalb von 0..100",
          "setzt die Zeilenzahl auf " + std::to_string(rows));
    }
    for (int r = 1; r <= rows; ++r) {
      for (const Column& c : kColumns) {
        const std::size_t offset = c.offset(r);
        const uint8_t length = record[offset];
        if (length <= c.capacity) continue;
        fix();
        fixed[offset] = static_cast<uint8_t>(c.capacity);
        Add(DatabaseProblem::Kind::kLengthByte, db_.dat, where + ", Zeile " + std::to_string(r) + ", " + c.name,
            "Längenbyte " + std::to_string(length) + " über der Kapazität " + std::to_string(c.capacity),
            "begrenzt die Länge auf " + std::to_string(c.capacity));
      }
    }
    if (!fixed.empty()) plan_.track_fixes.emplace_back(n, std::move(fixed));
  }
  tracks.CheckIntact();
}

}  // namespace

// Joins file, place, finding and repair into one line. `where` is empty for problems of a file as
// a whole, and its comma is then left out.
std::string ProblemLine(const DatabaseProblem& problem) {
  std::string line = problem.file;
  if (!problem.where.empty()) line += ", " + problem.where;
  return line + ": " + problem.what + " \u2013 Reparatur " + problem.repair;
}

Diagnosis DiagnoseDatabase(const CardDatabase& db) { return Checker(db).Run(); }

// Gathers the figures from the index image and the named cards. Unlike the diagnosis it counts
// whole card records only and passes over entries outside that range without a report.
DatabaseInfo ReadDatabaseInfo(const CardDatabase& db) {
  DatabaseInfo info;
  const std::string* paths[4] = {&db.mus, &db.idx, &db.tag, &db.dat};
  for (int i = 0; i < 4; ++i) info.sizes[i] = FileSize(*paths[i]);
  const IndexImage image = ReadIndexImage(db);
  info.cards = image.last_index + 1;
  const int64_t records = info.sizes[0] / static_cast<int64_t>(kCardSize);
  // The records the entries name, each once, ascending: what is read, and what counts as
  // reachable, without a table over all records of the files.
  std::vector<int32_t> named;
  named.reserve(image.records.size() / kEntrySize);
  for (std::size_t p = 0; p < image.records.size() / kEntrySize; ++p) {
    const int32_t n = GetInt32(image.records.data() + p * kEntrySize + IndexEntry::kRecordNumberOffset);
    if (n >= 0 && n < records) named.push_back(n);
  }
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  // Of 100 records with 95 different ones named, 5 are unreachable. Removing the repeats first is
  // what makes this subtraction right.
  info.unreachable_records = records - static_cast<int64_t>(named.size());
  // The marked flags of the named cards, then the positions whose card is marked.
  std::vector<int32_t> marked;
  // With no card named there is nothing to read, and the .MUS, which may be empty, is not mapped.
  if (!named.empty()) {
    MappedRecordFile cards(db.mus, kCardSize);
    for (const int32_t n : named) {
      // Exactly 1 counts as marked, no other value. `marked` inherits the ascending order of
      // `named`, which the binary search below relies on.
      if (GetInt16(cards.Record(n)) == 1) marked.push_back(n);
    }
    cards.CheckIntact();
  }
  for (std::size_t p = 0; p < image.records.size() / kEntrySize; ++p) {
    const int32_t n = GetInt32(image.records.data() + p * kEntrySize + IndexEntry::kRecordNumberOffset);
    // Counts positions, not cards: a marked card named by two entries adds 2.
    if (std::binary_search(marked.begin(), marked.end(), n)) ++info.marked;
  }
  info.surplus = SurplusAfter(named.empty() ? -1 : named.back(), info.sizes[0], info.sizes[3]);
  return info;
}

// Costs as much as the full information, including the read of the marked flags.
Surplus MeasureSurplus(const CardDatabase& db) { return ReadDatabaseInfo(db).surplus; }

}  // namespace musik
