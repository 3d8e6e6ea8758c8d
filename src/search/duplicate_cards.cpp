#include "search/duplicate_cards.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "scan/scan.h"
#include "search/marking.h"
#include "store/index.h"
#include "tools/card_identity.h"

namespace musik {
namespace {

// A 64-bit hash of a key, eight bytes at a time.
uint64_t HashKey(std::string_view key) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  uint64_t h = key.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + at, 8);
    h = std::rotl((h ^ word) * kMultiplier, 29);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, key.data() + at, key.size() - at);
  h = (h ^ tail) * kMultiplier;
  return h ^ (h >> 31);
}

// The key of each position, its hash and the record it names, read in record order; the keys
// lie one after the other in one piece of text.
struct PositionKeys {
  struct Key {
    uint64_t hash = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  std::string text;
  std::vector<Key> keys;
  std::vector<int32_t> records;
  std::vector<int16_t> flags;

  std::string_view At(std::size_t p) const { return {text.data() + keys[p].offset, keys[p].length}; }
};

PositionKeys ReadKeys(CardScan& scan, std::size_t positions) {
  PositionKeys read;
  read.keys.resize(positions);
  read.records.resize(positions);
  read.flags.resize(positions);
  read.text.reserve(positions * 32);
  std::string key;
  scan.ForEachInRecordOrder([&](const ScanItem& item) {
    const CardView card = item.card();
    DuplicateKeyInto(key, card[CardField::Titel], card[CardField::Herausgeber]);
    const auto p = static_cast<std::size_t>(item.position());
    read.keys[p] = {HashKey(key), static_cast<uint32_t>(read.text.size()), static_cast<uint32_t>(key.size())};
    read.records[p] = item.record_number();
    read.flags[p] = card.marked();
    read.text += key;
  });
  return read;
}

// Pairs of the first position of a key and a later position with the same key, in title
// order of the later one. A record that the index names at two positions counts at its first.
std::vector<std::pair<int32_t, int32_t>> PairDuplicates(const PositionKeys& read) {
  const std::size_t positions = read.keys.size();
  const int32_t highest = positions == 0 ? -1 : *std::max_element(read.records.begin(), read.records.end());
  std::vector<bool> seen(static_cast<std::size_t>(highest + 1), false);
  // The first position of each key, in a table open to probing of at least twice the positions.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(2 * positions, 16));
  std::vector<int32_t> first(size, -1);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (std::size_t p = 0; p < positions; ++p) {
    const auto record = static_cast<std::size_t>(read.records[p]);
    if (seen[record]) continue;  // the same card once more, not another one
    seen[record] = true;
    const uint64_t hash = read.keys[p].hash;
    for (std::size_t slot = hash & (size - 1);; slot = (slot + 1) & (size - 1)) {
      const int32_t q = first[slot];
      if (q < 0) {
        first[slot] = static_cast<int32_t>(p);
        break;
      }
      if (read.keys[static_cast<std::size_t>(q)].hash == hash && read.At(static_cast<std::size_t>(q)) == read.At(p)) {
        pairs.emplace_back(q, static_cast<int32_t>(p));
        break;
      }
    }
  }
  return pairs;
}

}  // namespace

std::vector<DuplicateGroup> FindDuplicateCards(const CardDatabase& db, int32_t last_index, Progress* progress) {
  CheckLastIndex(db, last_index);
  const std::size_t positions = static_cast<std::size_t>(std::max(last_index + 1, 0));
  CardScan scan(db, last_index, {.cards = true});
  scan.ReportTo(progress);
  const PositionKeys read = ReadKeys(scan, positions);
  std::vector<std::pair<int32_t, int32_t>> pairs = PairDuplicates(read);
  // Grouped by their first card, each group in title order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto card_at = [&](int32_t p) {
    const auto at = static_cast<std::size_t>(p);
    return DuplicateCard{p, read.records[at], read.flags[at]};
  };
  std::vector<DuplicateGroup> groups;
  for (const auto& [first, duplicate] : pairs) {
    if (groups.empty() || groups.back().cards.front().position != first) groups.push_back({{card_at(first)}});
    groups.back().cards.push_back(card_at(duplicate));
  }
  return groups;
}

int32_t MarkDuplicateCards(const CardDatabase& db, int32_t last_index, Progress* progress) {
  std::vector<int32_t> to_clear;  // the first cards that are marked
  std::vector<int32_t> to_mark;   // the duplicates that are not
  int32_t duplicates = 0;
  for (const DuplicateGroup& group : FindDuplicateCards(db, last_index, progress)) {
    if (group.cards.front().marked != kNotMarked) to_clear.push_back(group.cards.front().record_number);
    for (std::size_t k = 1; k < group.cards.size(); ++k) {
      if (group.cards[k].marked != kMarked) to_mark.push_back(group.cards[k].record_number);
    }
    duplicates += static_cast<int32_t>(group.cards.size()) - 1;
  }
  // The kept cards lose their marks before the duplicates gain theirs: a stop in between has
  // marked no group whole.
  if (!to_clear.empty()) ChangeRecordFlags(db, to_clear, MarkChange::kClear, progress);
  if (!to_mark.empty()) ChangeRecordFlags(db, to_mark, MarkChange::kSet, progress);
  return duplicates;
}

}  // namespace musik
