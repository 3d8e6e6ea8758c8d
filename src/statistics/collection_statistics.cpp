/*
 * Turns the text fields of the cards into figures: one scan adds up the totals and counts the
 * values, and a second entry point marks the cards behind one counted value. The readers return
 * nothing unless the whole text fits a known form, so a card with an odd price stays out of that
 * sum but is still counted elsewhere. Counting and marking must form their keys alike, because a
 * bar's key comes back to MarkCountBar to find its cards; both trim the same way and take the year
 * from ReadYear.
 */
#include "statistics/collection_statistics.h"

#include <algorithm>
#include <unordered_map>

#include "scan/scan.h"
#include "search/marking.h"
#include "store/index.h"
#include "store/records.h"

namespace musik {
namespace {

constexpr char kEuroSign = '\x80';  // "€" in code page 1252

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only blanks and tabs go. The result is a view into the same bytes, valid no longer than they
// are.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The digits at the front of `s` as a number (taken off `s`); nothing without a digit.
std::optional<int64_t> TakeNumber(std::string_view& s, std::size_t max_digits = 9) {
  std::size_t n = 0;
  int64_t value = 0;
  while (n < s.size() && IsDigit(s[n])) {
    // One digit too many fails the whole read instead of splitting the number: with a limit of 2,
    // "123" gives nothing, not 12. `s` is then left as it was.
    if (n == max_digits) return std::nullopt;
    value = value * 10 + (s[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

// `s` changes only on a match, so callers can try one prefix after another.
bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The fields of a card the counts read.
CardField FieldOf(StatisticsCount which) {
  switch (which) {
    case StatisticsCount::kArt: return CardField::Art;
    case StatisticsCount::kKlassifizierung: return CardField::Klassifizierung;
    case StatisticsCount::kBewertung: return CardField::Bewertung;
    case StatisticsCount::kDecade: return CardField::Jahr;
    case StatisticsCount::kHerausgeber: return CardField::Herausgeber;
  }
  return CardField::Art;
}

// The decade key of a Jahr: "1950er"; "" without a year.
std::string DecadeKey(std::string_view jahr) {
  const std::optional<int> year = ReadYear(jahr);
  if (!year) return {};
  // The division drops the last digit: 1957 / 10 * 10 is 1950. The text must equal the key
  // GatherStatistics builds for the decade, or MarkCountBar would find no card for its bar.
  return std::to_string(*year / 10 * 10) + "er";
}

// The cards of each key of a field, counted while the pass goes. The keys are views into
// the mapped card file, which stays mapped for the whole pass.
using KeyCounts = std::unordered_map<std::string_view, int64_t>;

// The keys are copied into strings here, because the bars outlive the mapped file the views point
// into.
std::vector<CountBar> MostFirst(const KeyCounts& counts, std::size_t limit, bool keep_empty) {
  std::vector<CountBar> bars;
  bars.reserve(counts.size());
  for (const auto& [key, n] : counts) {
    if (key.empty() && !keep_empty) continue;
    bars.push_back({std::string(key), n});
  }
  // The map has no order of its own. The key as last criterion makes the order complete, so the
  // same cards give the same bars on each run.
  std::sort(bars.begin(), bars.end(), [](const CountBar& a, const CountBar& b) {
    if (a.key.empty() != b.key.empty()) return b.key.empty();  // the empty value last
    if (a.cards != b.cards) return a.cards > b.cards;
    return a.key < b.key;
  });
  // Cut only after sorting, so that the values with the most cards remain.
  if (bars.size() > limit) bars.resize(limit);
  return bars;
}

// The playing time of one card: its track rows' times where any reads as a time, else its
// Gesamtdauer; nothing when neither does.
std::optional<int64_t> TimeOfCard(const CardView& card, const TrackListView& tracks) {
  int64_t seconds = 0;
  bool timed = false;
  const int rows = tracks.row_count();
  for (int r = 1; r <= rows; ++r) {
    const std::string_view time = tracks.time(r);
    if (time.empty()) continue;
    // Most times are "m:ss" or "mm:ss": read at once, the rest by ReadTrackTime.
    const std::size_t n = time.size();
    if ((n == 4 || n == 5) && time[n - 3] == ':') {
      // A character below '0' wraps to a huge unsigned value, so the single test "<= 9" refuses it
      // as well.
      const auto d = [&](std::size_t i) { return static_cast<unsigned>(time[i] - '0'); };
      const unsigned minutes = n == 4 ? d(0) : d(0) * 10 + d(1);
      // "4:05" gives 4 * 60 + 5 = 245. With four characters d(1) is the colon itself and is not
      // tested. A text that fails here, such as " 3:05", still goes to ReadTrackTime, which trims
      // it.
      if ((n == 4 || d(1) <= 9) && d(0) <= 9 && d(n - 2) <= 5 && d(n - 1) <= 9) {
        seconds += minutes * 60 + d(n - 2) * 10 + d(n - 1);
        timed = true;
        continue;
      }
    }
    if (const std::optional<int64_t> s = ReadTrackTime(time)) {
      seconds += *s;
      timed = true;
    }
  }
  // One readable row is enough to set Gesamtdauer aside, even a "0:00"; rows that do not read as a
  // time add nothing.
  if (timed) return seconds;
  return ReadTotalTime(card[CardField::Gesamtdauer]);
}

}  // namespace

// Works from both ends: blanks and currency go first, then the number is taken from the front, and
// anything left over refuses the text. "12,5 EUR" becomes "12,5" and gives 1250.
std::optional<int64_t> ReadPrice(std::string_view text) {
  std::string_view s = Trimmed(text);
  // The currency after the number, with or without a blank.
  if (!s.empty() && s.back() == kEuroSign) {
    s.remove_suffix(1);
  } else if (s.size() >= 3 && s.substr(s.size() - 3) == "EUR") {
    s.remove_suffix(3);
  }
  s = Trimmed(s);
  const std::optional<int64_t> first = TakeNumber(s);
  if (!first) return std::nullopt;
  // A comma further on decides what a dot means. "1.234,56" has one, so its dot separates
  // thousands; in "12.99" the dot separates the cents. "1.234" gives nothing, as three digits are
  // too many for cents.
  int64_t euros = *first;
  // "1.234,56": groups of three digits after dots, then the decimal comma.
  if (*first < 1000 && s.size() >= 4 && s[0] == '.' && s.find(',') != std::string_view::npos) {
    // From "1" and ".234,56" the loop makes 1 * 1000 + 234 = 1234 and leaves ",56". A group must
    // have exactly three digits, counted by how much shorter the view became, since the value
    // loses leading zeros.
    while (TakePrefix(s, ".")) {
      std::string_view group = s;
      const std::optional<int64_t> digits = TakeNumber(group, 3);
      if (!digits || s.size() - group.size() != 3) return std::nullopt;
      euros = euros * 1000 + *digits;
      s = group;
    }
    if (s.empty() || s[0] != ',') return std::nullopt;
  }
  int64_t cents = 0;
  if (!s.empty() && (s[0] == ',' || s[0] == '.')) {
    s.remove_prefix(1);
    if (TakePrefix(s, "-")) {
      cents = 0;
    } else {
      std::string_view rest = s;
      const std::optional<int64_t> digits = TakeNumber(rest, 2);
      if (!digits) return std::nullopt;
      // A single digit means tenths: "12,5" has 50 cents, "12,05" has 5.
      cents = s.size() - rest.size() == 1 ? *digits * 10 : *digits;
      s = rest;
    }
  }
  if (!s.empty()) return std::nullopt;
  return euros * 100 + cents;
}

// The first number is minutes or hours depending on whether a third one follows: "75:30" gives
// 4530, "1:02:03" gives 3600 + 120 + 3 = 3723.
std::optional<int64_t> ReadTrackTime(std::string_view text) {
  std::string_view s = Trimmed(text);
  const auto take_separator = [&s] {
    return TakePrefix(s, ":") || TakePrefix(s, ".") || TakePrefix(s, "'");
  };
  // Two digits below 60 after a separator.
  const auto take_sixty = [&s]() -> std::optional<int64_t> {
    std::string_view rest = s;
    const std::optional<int64_t> n = TakeNumber(rest, 2);
    // Both digits are required, so "4:5" gives nothing, and neither does "4:60".
    if (!n || s.size() - rest.size() != 2 || *n >= 60) return std::nullopt;
    s = rest;
    return n;
  };
  const std::optional<int64_t> first = TakeNumber(s, 6);
  if (!first || !take_separator()) return std::nullopt;
  const std::optional<int64_t> second = take_sixty();
  if (!second) return std::nullopt;
  if (s.empty()) return *first * 60 + *second;
  if (!take_separator()) return std::nullopt;
  const std::optional<int64_t> third = take_sixty();
  if (!third || !s.empty()) return std::nullopt;
  return *first * 3600 + *second * 60 + *third;
}

std::optional<int64_t> ReadTotalTime(std::string_view text) {
  // A bare "45" fails here for want of a separator, and "45'" for want of seconds; both are then
  // read as minutes below, giving 2700.
  if (const std::optional<int64_t> time = ReadTrackTime(text)) return time;
  std::string_view s = Trimmed(text);
  const std::optional<int64_t> minutes = TakeNumber(s, 6);
  if (!minutes) return std::nullopt;
  s = Trimmed(s);
  if (!(s.empty() || s == "'" || s == "min" || s == "Min" || s == "min." || s == "Min.")) return std::nullopt;
  return *minutes * 60;
}

std::optional<int> ReadYear(std::string_view text) {
  std::string_view s = Trimmed(text);
  if (s.size() != 4) return std::nullopt;
  const std::optional<int64_t> year = TakeNumber(s, 4);
  if (!year || !s.empty()) return std::nullopt;
  return static_cast<int>(*year);
}

// Hours do not wrap at a day: 90000 gives "25:00:00". A negative value is shown as "0:00:00".
std::string FormatDuration(int64_t seconds) {
  const int64_t s = seconds < 0 ? 0 : seconds;
  const auto two = [](int64_t n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
}

std::string FormatCount(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Dots go in from the right, so the positions still to come do not shift: "1234567" gets one at
  // 4, then one at 1. The index is signed because it may fall below zero, which ends the loop.
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ".");
  return n < 0 ? "-" + digits : digits;
}

// The sign is set apart from the digits, since -5 cents has 0 whole euros and would lose it there:
// the result is "-0,05".
std::string FormatEuros(int64_t cents) {
  const int64_t c = cents < 0 ? -cents : cents;
  const int64_t rest = c % 100;
  return (cents < 0 ? "-" : "") + FormatCount(c / 100) + "," + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string CountKeyOf(StatisticsCount which, const uint8_t* card) {
  const std::string_view text = CardFieldText(card, FieldOf(which));
  if (which == StatisticsCount::kDecade) return DecadeKey(text);
  return std::string(Trimmed(text));
}

CollectionStatistics GatherStatistics(const CardDatabase& db, int32_t last_index, Progress* progress) {
  // The check comes before the early return, so it sees negative values too. After that a negative
  // index gives zero totals and empty counts.
  CheckLastIndex(db, last_index);
  CollectionStatistics stats;
  if (last_index < 0) return stats;
  CardScan scan(db, last_index, {.cards = true, .tracks = true, .track_times = true});
  scan.ReportTo(progress);
  KeyCounts art, klassifizierung, bewertung, herausgeber;
  // Cards by year; the decades are made from them at the end.
  std::unordered_map<int, int64_t> years;
  const auto count = [](KeyCounts& counts, std::string_view text) { ++counts[Trimmed(text)]; };
  scan.ForEachInRecordOrder([&](const ScanItem& item) {
    const CardView card = item.card();
    const TrackListView tracks = item.tracks();
    ++stats.cards;
    if (card.marked() == kMarked) ++stats.marked;
    const int rows = tracks.row_count();
    if (rows > 0) ++stats.with_tracks;
    stats.tracks += rows;
    if (const std::optional<int64_t> seconds = TimeOfCard(card, tracks)) {
      stats.playing_seconds += *seconds;
      ++stats.timed_cards;
    }
    if (const std::optional<int64_t> cents = ReadPrice(card[CardField::Preis])) {
      stats.price_cents += *cents;
      ++stats.priced_cards;
    }
    // Years are counted as numbers, which spares building a decade text for each card.
    if (const std::optional<int> year = ReadYear(card[CardField::Jahr])) {
      ++years[*year];
    } else {
      ++stats.without_year;
    }
    count(art, card[CardField::Art]);
    count(klassifizierung, card[CardField::Klassifizierung]);
    count(bewertung, card[CardField::Bewertung]);
    count(herausgeber, card[CardField::Herausgeber]);
  });
  const std::size_t all = SIZE_MAX;
  stats.counts[static_cast<std::size_t>(StatisticsCount::kArt)] = MostFirst(art, all, true);
  stats.counts[static_cast<std::size_t>(StatisticsCount::kKlassifizierung)] = MostFirst(klassifizierung, all, true);
  stats.counts[static_cast<std::size_t>(StatisticsCount::kBewertung)] = MostFirst(bewertung, all, true);
  stats.counts[static_cast<std::size_t>(StatisticsCount::kHerausgeber)] = MostFirst(herausgeber, kTopHerausgeber, false);
  // 1951 and 1957 both fall to 1950 and their cards are added up.
  std::vector<std::pair<int, int64_t>> decades;
  for (const auto& [year, n] : years) {
    const int decade = year / 10 * 10;
    auto it = std::find_if(decades.begin(), decades.end(), [&](const auto& d) { return d.first == decade; });
    if (it == decades.end()) {
      decades.emplace_back(decade, n);
    } else {
      it->second += n;
    }
  }
  // Sorted as numbers, because as text "990er" would come after "1950er".
  std::sort(decades.begin(), decades.end());
  std::vector<CountBar>& by_decade = stats.counts[static_cast<std::size_t>(StatisticsCount::kDecade)];
  for (const auto& [decade, n] : decades) by_decade.push_back({std::to_string(decade) + "er", n});
  // The empty key is what DecadeKey returns for such a card, so this bar can be marked like the
  // others.
  if (stats.without_year > 0) by_decade.push_back({"", stats.without_year});
  return stats;
}

int32_t MarkCountBar(const CardDatabase& db, int32_t last_index, StatisticsCount which, const std::string& key,
                     Progress* progress) {
  const CardField field = FieldOf(which);
  if (which == StatisticsCount::kDecade) {
    return MarkByCard(
        db, last_index, [&](const uint8_t* card) { return DecadeKey(CardFieldText(card, field)) == key; }, progress);
  }
  // The field's text compared in place: no copy of it per card.
  return MarkByCard(
      db, last_index, [&](const uint8_t* card) { return Trimmed(CardFieldText(card, field)) == key; }, progress);
}

}  // namespace musik
