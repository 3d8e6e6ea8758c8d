// Collection statistics: the totals of a card database and its cards counted by Art,
// Klassifizierung, Bewertung, decade of Jahr and Herausgeber, gathered in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/progress.h"
#include "store/card_database.h"

namespace musik {

// The counts of the statistics, in the order the window and the reports show them.
enum class StatisticsCount { kArt, kKlassifizierung, kBewertung, kDecade, kHerausgeber };
inline constexpr std::size_t kStatisticsCountCount = 5;
// The Herausgeber count holds only the publishers with the most cards.
inline constexpr std::size_t kTopHerausgeber = 20;

// One bar of a count: the cards whose value is `key`. The key is the field's text without
// leading and trailing blanks ("" for an empty field); of the decade count "1950er" and so on,
// "" for the cards without a year.
struct CountBar {
  std::string key;
  int64_t cards = 0;
};

struct CollectionStatistics {
  int64_t cards = 0;             // index positions 0..LastIndex
  int64_t marked = 0;            // cards with the flag 1
  int64_t with_tracks = 0;       // cards with at least one track row
  int64_t tracks = 0;            // track rows of all cards
  int64_t playing_seconds = 0;   // TimeOfCard summed
  int64_t timed_cards = 0;       // cards that gave a playing time
  int64_t price_cents = 0;       // ReadPrice summed
  int64_t priced_cards = 0;      // cards whose Preis reads as a price
  int64_t without_year = 0;      // cards whose Jahr reads as no year
  // Art, Klassifizierung and Bewertung: every value, most cards first (equal counts in byte
  // order of the key), the empty value last. Decades: in order of the years, the cards
  // without a year last. Herausgeber: the kTopHerausgeber publishers with the most cards,
  // empty ones left out.
  std::array<std::vector<CountBar>, kStatisticsCountCount> counts;

  const std::vector<CountBar>& count(StatisticsCount which) const { return counts[static_cast<std::size_t>(which)]; }
};

// The figures of the cards at positions 0..last_index, read in record order through the scan
// layer (every position once, as many times as the index names a record). The walk reports
// to `progress` and stops with Cancelled when it says so. A damaged `last_index` or entry is
// "Lesen nach Dateiende (EOF)".
CollectionStatistics GatherStatistics(const CardDatabase& db, int32_t last_index, Progress* progress = nullptr);

// A Preis as cents: "12,99", "12,99 €", "12.99", "12", "12,-", "1.234,56" (blanks around it,
// "€" or "EUR" after it allowed); nothing for any other text.
std::optional<int64_t> ReadPrice(std::string_view text);
// A time as seconds: "m:ss" (minutes of any length) or "h:mm:ss"; "." or "'" may stand for
// ":". Nothing for any other text.
std::optional<int64_t> ReadTrackTime(std::string_view text);
// A Gesamtdauer as seconds: a time as ReadTrackTime reads it, or whole minutes ("45",
// "45 min", "45'").
std::optional<int64_t> ReadTotalTime(std::string_view text);
// A Jahr: four digits, blanks around them allowed.
std::optional<int> ReadYear(std::string_view text);

// "h:mm:ss" (hours of any length).
std::string FormatDuration(int64_t seconds);
// "1.234,56" (cents as euros with a decimal comma and a dot between thousands).
std::string FormatEuros(int64_t cents);
// "200.000".
std::string FormatCount(int64_t n);

// The key of a card (CardRecord::kSize bytes) in a count, as CountBar names it.
std::string CountKeyOf(StatisticsCount which, const uint8_t* card);

// Marks (flag 1) every card in 0..last_index whose key in the count `which` is `key`,
// written as the marking by a field writes its hits; the other cards keep their flag.
// Returns the number of positions marked. Reports to `progress` as the marking does.
int32_t MarkCountBar(const CardDatabase& db, int32_t last_index, StatisticsCount which, const std::string& key,
                     Progress* progress = nullptr);

}  // namespace musik
