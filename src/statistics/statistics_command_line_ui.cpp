/*
 * Gathers the statistics of one database, without progress reporting, and writes the report's
 * lines to standard output.
 */
#include "statistics/statistics_command_line_ui.h"

#include <cstdio>
#include <filesystem>

#include "statistics/collection_statistics.h"
#include "statistics/statistics_report.h"
#include "store/index.h"

int RunStatisticsCommand(const musik::CardDatabase& db, bool csv) {
  const int32_t last_index = musik::ReadCheckedLastIndex(db);
  const musik::CollectionStatistics stats = musik::GatherStatistics(db, last_index);
  for (const std::string& line : musik::StatisticsReport(stats, std::filesystem::absolute(db.mus).string(), csv)) {
    // Written by length, so a percent sign in a line has no special meaning.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}
