// A saving process for the crash stress run (bench/crash_stress): it saves, changes and removes
// cards in a loop and reports each change once it is done; the check mode reopens the database
// and compares it with the reports.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "cards/card_save.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace {

void Report(const std::string& line) {
  const std::string out = line + "\n";
  // Written straight to the file: what is reported is on its way before the next change starts.
  if (::write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::exit(3);
}

int Save(const musik::CardDatabase& db, unsigned seed) {
  const musik::DatabaseLock lock(db);
  std::mt19937 random(seed);
  std::array<std::string, musik::kCardFieldCount> fields{"", "Tonhaus", "Jazz", "gut", "1999", "CD", "19,90",
                                                          "45:00", "stress"};
  for (unsigned n = 0;; ++n) {
    const int32_t last = musik::FileExists(db.tag) ? musik::ReadLastIndex(db) : -1;
    if (last > 40 && random() % 4 == 0) {
      // Remove a card at a random position, as a deletion does.
      const auto position = static_cast<int32_t>(random() % static_cast<unsigned>(last + 1));
      const std::string key = musik::ReadIndexEntry(db, position).key;
      Report("?" + key);  // being removed: afterwards it may be there or not
      musik::RemoveIndexEntry(db, position);
      Report("-" + key);
    } else {
      char title[64];
      std::snprintf(title, sizeof title, "Karte %08u-%u", static_cast<unsigned>(random() % 100000000u), seed);
      fields[0] = title;
      musik::StoreNewCard(db, fields);
      Report(std::string("+") + title);
    }
  }
}

// Reopens the database and compares it with the reports of all rounds so far. Prints
// "lost L extra E broken B cards C" and fails when the files are not whole. Extra cards are
// those whose save or removal was under way when the process was killed.
int Check(const musik::CardDatabase& db, const std::string& reports) {
  std::multiset<std::string> expected;
  std::ifstream in(reports);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 2) continue;
    if (line[0] == '+') expected.insert(line.substr(1));
    if ((line[0] == '?' || line[0] == '-') && expected.count(line.substr(1)) > 0) {
      expected.erase(expected.find(line.substr(1)));
    }
  }
  const musik::DatabaseLock lock(db);  // settles what the killed process left
  std::multiset<std::string> present;
  std::string previous;
  int broken = 0;
  if (musik::FileExists(db.tag)) {
    const int32_t last = musik::ReadLastIndex(db);
    for (int32_t p = 0; p <= last; ++p) {
      const musik::IndexEntry e = musik::ReadIndexEntry(db, p);
      if (p > 0 && musik::CompareKeys(previous, e.key) > 0) ++broken;
      if (musik::ReadCard(db, e.record_number)[musik::CardField::Titel] != e.key) ++broken;
      musik::ReadTrackList(db, e.record_number);
      previous = e.key;
      present.insert(e.key);
    }
  }
  int lost = 0;
  int extra = 0;
  for (const std::string& k : expected) lost += present.count(k) < expected.count(k) ? 1 : 0;
  for (const std::string& k : present) extra += expected.count(k) < present.count(k) ? 1 : 0;
  std::printf("lost %d extra %d broken %d cards %zu\n", lost, extra, broken, present.size());
  return broken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stress_saver save DB.MUS SEED | check DB.MUS REPORTS\n");
    return 2;
  }
  const musik::CardDatabase db = musik::DatabasePathsFor(argv[2]);
  try {
    if (std::string(argv[1]) == "save") return Save(db, argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1);
    return Check(db, argc > 3 ? argv[3] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
