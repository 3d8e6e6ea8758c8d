// The statistics as texts: the totals' rows, the counts' titles and bar labels, and the
// report of the command line as plain text or CSV.
#pragma once

#include <string>
#include <vector>

#include "statistics/collection_statistics.h"

namespace musik {

// One row of the totals: label and value, code page 1252.
struct StatisticsRow {
  std::string label;
  std::string value;
};

// The totals as the window's table shows them ("Karten", "200.000"; "Gesamtspielzeit",
// "1234:05:06"; "Summe der Preise", "1.234,56 €" ...).
std::vector<StatisticsRow> StatisticsTotals(const CollectionStatistics& stats);

// The title of a count ("Art", "Jahrzehnt", "Herausgeber (die 20 mit den meisten Karten)").
std::string CountTitle(StatisticsCount which);
// The short name of a count, the caption of its page in the window ("Jahrzehnt").
std::string CountName(StatisticsCount which);
// The label of a bar: its key, or for the empty key "(ohne Angabe)" ("ohne Jahr" of the decades).
std::string BarLabel(StatisticsCount which, const std::string& key);

// The report of `musik statistik`, UTF-8 lines: the database, the totals and every count as
// text, or (csv) the lines "Abschnitt;Bezeichnung;Wert" with plain numbers, a decimal comma
// and fields holding ';' or '"' in quotes.
std::vector<std::string> StatisticsReport(const CollectionStatistics& stats, const std::string& database_utf8,
                                          bool csv);

}  // namespace musik
