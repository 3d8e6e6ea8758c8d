/*
 * Generates card databases with repeatable random content and keeps them on disk between runs.
 * WriteCollection pairs sorted titles with shuffled record numbers, writes the index in title
 * order, then cards and track lists in record order, and the last index at the very end.
 * EnsureCollection takes that last index as the sign of a finished collection and otherwise writes
 * a new one. SharedCollection keeps the resulting paths for the life of the process.
 */
#include "collection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "store/record_file.h"

namespace musik::bench {
namespace {

// The searches for absent terms in bench_search.cpp need "eq", "endo" and "lieben" to occur in no
// card, so a new word must contain none of them.
const char* const kWords[] = {"Sonate", "Blues",  "Jazz",   "Abend", "Nacht",  "Sommer", "Lieder",
                              "Konzert", "Rock",  "Balladen", "Live", "Gold",  "Klassik", "Tango"};

std::string Word(std::mt19937& rng) { return kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))]; }

}  // namespace

CardDatabase WriteCollection(const std::string& mus, int cards) {
  const CardDatabase db = DatabasePathsFor(mus);
  // All content comes from this one seeded sequence, so adding or removing a draw changes
  // everything generated after it.
  std::mt19937 rng(4711);
  std::vector<std::string> titles(static_cast<std::size_t>(cards));
  for (int i = 0; i < cards; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, " %07d", static_cast<int>(rng() % 10000000));
    titles[static_cast<std::size_t>(i)] = Word(rng) + " " + Word(rng) + number;
  }
  std::sort(titles.begin(), titles.end());  // std::string compares bytes as unsigned char
  std::vector<int32_t> numbers(static_cast<std::size_t>(cards));
  // Shuffling 0 to cards - 1 gives a permutation: each record number is named by exactly one index
  // entry.
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), rng);

  constexpr std::size_t kChunk = 4096;
  RecordFile idx(db.idx, IndexEntry::kSize, RecordFile::Mode::Create);
  std::vector<uint8_t> buf(kChunk * IndexEntry::kSize);
  for (std::size_t first = 0; first < titles.size(); first += kChunk) {
    // The last chunk may be short: 20,000 cards make four chunks of 4096 and one of 3616. Only the
    // first n records of the buffer are written.
    const std::size_t n = std::min(kChunk, titles.size() - first);
    for (std::size_t k = 0; k < n; ++k) {
      EncodeIndexEntry({titles[first + k], numbers[first + k]},
                       std::span<uint8_t, IndexEntry::kSize>(buf.data() + k * IndexEntry::kSize, IndexEntry::kSize));
    }
    idx.WriteBlock(static_cast<int64_t>(first), n, buf);
  }
  idx.Close();

  // Record n holds the card whose index entry names n.
  std::vector<std::size_t> position_of(static_cast<std::size_t>(cards));
  // Inverts the permutation: numbers {2, 0, 1} give position_of {1, 2, 0}, so record 0 gets
  // titles[1], the title whose index entry names it.
  for (std::size_t p = 0; p < numbers.size(); ++p) position_of[static_cast<std::size_t>(numbers[p])] = p;
  RecordFile mus_file(db.mus, CardRecord::kSize, RecordFile::Mode::Create);
  RecordFile dat_file(db.dat, TrackListRecord::kSize, RecordFile::Mode::Create);
  std::vector<uint8_t> cbuf(kChunk * CardRecord::kSize);
  std::vector<uint8_t> tbuf(kChunk * TrackListRecord::kSize);
  for (std::size_t first = 0; first < position_of.size(); first += kChunk) {
    const std::size_t n = std::min(kChunk, position_of.size() - first);
    for (std::size_t k = 0; k < n; ++k) {
      CardRecord card;
      card[CardField::Titel] = titles[position_of[first + k]];
      card[CardField::Herausgeber] = Word(rng) + " Records";
      card[CardField::Klassifizierung] = Word(rng);
      card[CardField::Bewertung] = "gut";
      card[CardField::Jahr] = std::to_string(1950 + rng() % 70);
      card[CardField::Art] = "CD";
      // The same in every card, like "verliehen" below and "Band" in the track rows:
      // bench_search.cpp counts hits by these texts.
      card[CardField::Preis] = "19,90";
      card[CardField::Gesamtdauer] = "45:00";
      card[CardField::Bemerkung] = "verliehen an " + Word(rng);
      EncodeCard(card, std::span<uint8_t, CardRecord::kSize>(cbuf.data() + k * CardRecord::kSize, CardRecord::kSize));
      TrackListRecord tracks;
      // 0 to 15 rows, numbered from 1; a list with 0 rows is written without any.
      tracks.row_count = static_cast<int16_t>(rng() % 16);
      for (int r = 1; r <= tracks.row_count; ++r) {
        tracks.row(r) = {Word(rng) + " " + std::to_string(r), Word(rng) + " Band", "3:45"};
      }
      EncodeTrackList(tracks, std::span<uint8_t, TrackListRecord::kSize>(tbuf.data() + k * TrackListRecord::kSize,
                                                                           TrackListRecord::kSize));
    }
    mus_file.WriteBlock(static_cast<int64_t>(first), n, cbuf);
    dat_file.WriteBlock(static_cast<int64_t>(first), n, tbuf);
  }
  mus_file.Close();
  dat_file.Close();
  WriteLastIndex(db, cards - 1, true);
  return db;
}

int CardsOr(int otherwise) {
  const char* env = std::getenv("MUSIK_BENCH_CARDS");
  // An empty variable counts as unset. Text that is no number gives 0, which CardCounts drops.
  return env && *env ? std::atoi(env) : otherwise;
}

CardDatabase EnsureCollection(int cards) {
  const char* env = std::getenv("MUSIK_BENCH_DIR");
  const std::filesystem::path dir = std::filesystem::path(env && *env ? env : "/tmp/musik-bench") /
                                    ("c" + std::to_string(cards));
  const std::string mus = (dir / "bench.MUS").string();
  const CardDatabase db = DatabasePathsFor(mus);
  // Only the count is compared, so after a change to the generated content the old directories
  // must be deleted to take effect.
  if (FileExists(db.tag) && ReadLastIndex(db) == cards - 1) return db;
  std::filesystem::create_directories(dir);
  return WriteCollection(mus, cards);
}

const CardDatabase& SharedCollection(int cards) {
  static std::map<int, CardDatabase> collections;
  auto it = collections.find(cards);
  // Map entries stay in place when others are added, so references handed out earlier remain
  // valid.
  if (it == collections.end()) it = collections.emplace(cards, EnsureCollection(cards)).first;
  return it->second;
}

std::vector<int> CardCounts() {
  std::vector<int> counts{20000, 200000};
  // A count equal to a standard one is left out, so that no benchmark is registered twice for it.
  if (const int more = CardsOr(0); more > 0 && more != 20000 && more != 200000) counts.push_back(more);
  return counts;
}

}  // namespace musik::bench
