#include "search/duplicate_cards.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "scan/scan.h"
#include "search/marking.h"
#include "store/index.h"
#include "tools/card_identity.h"

namespace musik {

std::vector<DuplicateGroup> FindDuplicateCards(const CardDatabase& db, int32_t last_index, Progress* progress) {
  CheckLastIndex(db, last_index);
  const std::size_t positions = static_cast<std::size_t>(std::max(last_index + 1, 0));
  CardScan scan(db, last_index, {.cards = true});
  scan.ReportTo(progress);
  // The key of each position, read in record order into one piece of text.
  std::string keys;
  std::vector<std::pair<uint32_t, uint32_t>> key_at(positions);  // offset and length
  std::vector<int32_t> record_at(positions);
  std::string key;
  scan.ForEachInRecordOrder([&](const ScanItem& item) {
    const CardView card = item.card();
    DuplicateKeyInto(key, card[CardField::Titel], card[CardField::Herausgeber]);
    const auto p = static_cast<std::size_t>(item.position());
    key_at[p] = {static_cast<uint32_t>(keys.size()), static_cast<uint32_t>(key.size())};
    record_at[p] = item.record_number();
    keys += key;
  });
  // Then title order: the first position of each key keeps it; a later one is its duplicate.
  const int32_t highest = positions == 0 ? -1 : *std::max_element(record_at.begin(), record_at.end());
  std::vector<bool> seen(static_cast<std::size_t>(highest + 1), false);
  std::unordered_map<std::string_view, int32_t> first_of;
  first_of.reserve(positions);
  std::vector<std::pair<int32_t, int32_t>> duplicates;  // first position, duplicate position
  for (std::size_t p = 0; p < positions; ++p) {
    const auto record = static_cast<std::size_t>(record_at[p]);
    if (seen[record]) continue;  // the same card once more, not another one
    seen[record] = true;
    const std::string_view k(keys.data() + key_at[p].first, key_at[p].second);
    const auto [it, inserted] = first_of.try_emplace(k, static_cast<int32_t>(p));
    if (!inserted) duplicates.emplace_back(it->second, static_cast<int32_t>(p));
  }
  // The pairs are in the order of their duplicates; grouped by their first card, each group
  // keeps that order.
  std::stable_sort(duplicates.begin(), duplicates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto card_at = [&](int32_t p) { return DuplicateCard{p, record_at[static_cast<std::size_t>(p)]}; };
  std::vector<DuplicateGroup> groups;
  for (const auto& [first, duplicate] : duplicates) {
    if (groups.empty() || groups.back().cards.front().position != first) groups.push_back({{card_at(first)}});
    groups.back().cards.push_back(card_at(duplicate));
  }
  return groups;
}

int32_t MarkDuplicateCards(const CardDatabase& db, int32_t last_index, Progress* progress) {
  std::vector<int32_t> records;
  for (const DuplicateGroup& group : FindDuplicateCards(db, last_index, progress)) {
    for (std::size_t k = 1; k < group.cards.size(); ++k) records.push_back(group.cards[k].record_number);
  }
  if (!records.empty()) MarkRecords(db, records, progress);
  return static_cast<int32_t>(records.size());
}

}  // namespace musik
