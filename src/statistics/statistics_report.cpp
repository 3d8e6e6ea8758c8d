/*
 * Turns the counted statistics into texts for two users: the window takes titles, labels and total
 * rows in code page 1252, the command line takes finished UTF-8 lines. The plain report reuses the
 * window's rows and converts them as it prints; the CSV form builds its own rows, because it needs
 * numbers without thousands dots. No state is kept between calls.
 */
#include "statistics/statistics_report.h"

#include "store/cp1252.h"

namespace musik {
namespace {

// The order of the sections in both report forms. An enumerator added without an entry here still
// compiles and leaves a zero value at the end of the array.
constexpr StatisticsCount kCounts[kStatisticsCountCount] = {
    StatisticsCount::kArt, StatisticsCount::kKlassifizierung, StatisticsCount::kBewertung, StatisticsCount::kDecade,
    StatisticsCount::kHerausgeber};

// A CSV field: in quotes, with its quotes doubled, when it holds the separator or a quote.
std::string CsvField(const std::string& utf8) {
  // A byte search is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or above
  // and never match ';' or '"'. The field a"b;c becomes "a""b;c".
  if (utf8.find_first_of(";\"") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Cents with a decimal comma and no dots: "1234,56".
std::string PlainEuros(int64_t cents) {
  // The sign is split off first because -5 / 100 is 0 and would lose it; -5 cents gives "-0,05".
  const int64_t c = cents < 0 ? -cents : cents;
  return (cents < 0 ? "-" : "") + std::to_string(c / 100) + "," + (c % 100 < 10 ? "0" : "") + std::to_string(c % 100);
}

}  // namespace

std::vector<StatisticsRow> StatisticsTotals(const CollectionStatistics& stats) {
  // The price ends in the euro sign as the code page 1252 byte 0x80, so a caller that wants UTF-8
  // must convert the values as well as the labels.
  return {
      {"Karten", FormatCount(stats.cards)},
      {"Markierte Karten", FormatCount(stats.marked)},
      {"Karten mit Titelverzeichnis", FormatCount(stats.with_tracks)},
      {"Titel in den Titelverzeichnissen", FormatCount(stats.tracks)},
      {"Gesamtspielzeit", FormatDuration(stats.playing_seconds)},
      {"Karten mit Spielzeit", FormatCount(stats.timed_cards)},
      {"Summe der Preise", FormatEuros(stats.price_cents) + " \x80"},
      {"Karten mit Preis", FormatCount(stats.priced_cards)},
      {"Karten ohne Jahr", FormatCount(stats.without_year)},
  };
}

std::string CountName(StatisticsCount which) {
  // Without a default label a compiler can warn about an enumerator that has no name here.
  switch (which) {
    case StatisticsCount::kArt: return "Art";
    case StatisticsCount::kKlassifizierung: return "Klassifizierung";
    case StatisticsCount::kBewertung: return "Bewertung";
    case StatisticsCount::kDecade: return "Jahrzehnt";
    case StatisticsCount::kHerausgeber: return "Herausgeber";
  }
  return {};
}

std::string CountTitle(StatisticsCount which) {
  if (which == StatisticsCount::kHerausgeber) {
    return "Herausgeber (die " + std::to_string(kTopHerausgeber) + " mit den meisten Karten)";
  }
  return CountName(which);
}

std::string BarLabel(StatisticsCount which, const std::string& key) {
  if (!key.empty()) return key;
  return which == StatisticsCount::kDecade ? "ohne Jahr" : "(ohne Angabe)";
}

std::vector<std::string> StatisticsReport(const CollectionStatistics& stats, const std::string& database_utf8,
                                          bool csv) {
  std::vector<std::string> lines;
  if (csv) {
    lines.push_back("Abschnitt;Bezeichnung;Wert");
    const auto row = [&](const std::string& section, const std::string& label, const std::string& value) {
      lines.push_back(CsvField(section) + ";" + CsvField(label) + ";" + CsvField(value));
    };
    // The database name is already UTF-8; converting it like the labels below would garble its
    // umlauts.
    row("Datei", "Datei", database_utf8);
    row("Summen", "Karten", std::to_string(stats.cards));
    row("Summen", "Markierte Karten", std::to_string(stats.marked));
    row("Summen", "Karten mit Titelverzeichnis", std::to_string(stats.with_tracks));
    row("Summen", "Titel in den Titelverzeichnissen", std::to_string(stats.tracks));
    row("Summen", "Gesamtspielzeit", FormatDuration(stats.playing_seconds));
    row("Summen", "Karten mit Spielzeit", std::to_string(stats.timed_cards));
    row("Summen", "Summe der Preise", PlainEuros(stats.price_cents));
    row("Summen", "Karten mit Preis", std::to_string(stats.priced_cards));
    row("Summen", "Karten ohne Jahr", std::to_string(stats.without_year));
    // A count without bars adds no row here, while the plain text prints "keine Karten" for it.
    for (const StatisticsCount which : kCounts) {
      for (const CountBar& bar : stats.count(which)) {
        row(CountName(which), Cp1252ToUtf8(BarLabel(which, bar.key)), std::to_string(bar.cards));
      }
    }
    return lines;
  }
  lines.push_back("Statistik der Kartei " + database_utf8);
  lines.push_back("");
  for (const StatisticsRow& total : StatisticsTotals(stats)) {
    lines.push_back(Cp1252ToUtf8(total.label) + ": " + Cp1252ToUtf8(total.value));
  }
  for (const StatisticsCount which : kCounts) {
    lines.push_back("");
    lines.push_back(Cp1252ToUtf8(CountTitle(which)) + ":");
    if (stats.count(which).empty()) lines.push_back("  keine Karten");
    for (const CountBar& bar : stats.count(which)) {
      lines.push_back("  " + Cp1252ToUtf8(BarLabel(which, bar.key)) + ": " + FormatCount(bar.cards));
    }
  }
  return lines;
}

}  // namespace musik
