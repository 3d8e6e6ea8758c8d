// A saving process for the crash stress run (bench/crash_stress): it saves, changes and removes
// cards in a loop and reports each change once it is done; the check mode reopens the database
// and compares it with the reports. The safety mode runs two such processes in one working
// directory, each on a database of its own, deleting cards with safety copies and restoring the
// safety copy; its check follows every card through the reports.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cards/card_save.h"
#include "maintenance/card_maintenance.h"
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

// ---- The safety mode ----
// Two processes, one per database, share the working directory and with it the one safety copy.
// Every card is "<database>-<seed>-<n>": that is its title, its key and its first track's
// title, and its publisher field names the database it was saved in, so that a card put
// together from two cards, or restored from safety files of two cards, shows. The processes take
// turns (an flock on the turn file, held from the report of a change's start to the report of
// its end), so that the reports list the changes in the order they were made; the program's own
// locks are taken as always, the open database's for the whole run. The reports:
//   "? add A K"  "! add A K"   a new card K saved in A
//   "? del A K"  "! del A K"   K deleted from A with a safety copy
//   "? res A"    "! res A K"   the safety copy, card K, restored into A
//   "x A <why>"                the change started last failed and changed nothing
// A "?" without its end is the change the kill stopped: done or undone are both right.

std::string NameOf(const std::string& mus_path) { return std::filesystem::path(mus_path).stem().string(); }

class Turn {
 public:
  explicit Turn(int fd) : fd_(fd) {
    if (::flock(fd_, LOCK_EX) != 0) std::exit(3);
  }
  ~Turn() { ::flock(fd_, LOCK_UN); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  int fd_;
};

int SafetySave(const musik::CardDatabase& db, unsigned seed, const std::string& turn_path) {
  const std::string name = NameOf(db.mus);
  std::optional<musik::DatabaseLock> lock;
  while (!lock) {
    try {
      lock.emplace(db);
    } catch (const musik::DatabaseBusy&) {
      // The other process is settling this database for the safety copy's sake.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const int turn_fd = ::open(turn_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (turn_fd < 0) return 3;
  std::mt19937 random(seed * 2 + (name == "A" ? 0 : 1));
  for (unsigned n = 0;; ++n) {
    // A pause between the turns, so that the other process gets its turn too.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    const Turn turn(turn_fd);
    bool started = false;
    const auto start = [&](const std::string& line) {
      Report(line);
      started = true;
    };
    try {
      const int32_t last = musik::FileExists(db.tag) ? musik::ReadLastIndex(db) : -1;
      const unsigned pick = random() % 3;
      if (last < 2 || pick == 0) {
        const std::string key = name + "-" + std::to_string(seed) + "-" + std::to_string(n);
        std::array<std::string, musik::kCardFieldCount> fields{key, name, "Jazz", "gut", "1999", "CD", "", "", "safety"};
        musik::TrackListRecord tracks;
        tracks.row_count = 1;
        tracks.row(1) = {key, name, "1:00"};
        start("? add " + name + " " + key);
        musik::StoreNewCard(db, fields, tracks);
        Report("! add " + name + " " + key);
      } else if (pick == 1) {
        const auto position = static_cast<int32_t>(random() % static_cast<unsigned>(last + 1));
        const std::string key = musik::ReadIndexEntry(db, position).key;
        start("? del " + name + " " + key);
        musik::DeleteCardAt(db, position, true);
        Report("! del " + name + " " + key);
      } else if (musik::SafetyCopyPresent()) {
        start("? res " + name);
        const int32_t at = musik::RestoreSafetyCopy(db);
        Report("! res " + name + " " + musik::ReadIndexEntry(db, at).key);
      }
    } catch (const std::exception& e) {
      if (started) Report("x " + name + " " + e.what());
      if (dynamic_cast<const musik::DatabaseBusy*>(&e) == nullptr) std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    }
  }
}

// Where every card is: the cards of each database (by key) and the safety copy's card ("" for
// none).
struct World {
  std::map<std::string, std::multiset<std::string>> cards;
  std::string safety;
  auto operator<=>(const World&) const = default;
};

struct Change {
  char kind;  // 'a'dd, 'd'elete, 'r'estore
  std::string db;
  std::string key;  // for a restore: known once it is done
  enum class Outcome { kDone, kFailed, kStopped } outcome = Outcome::kStopped;
};

std::vector<Change> ReadChanges(const std::string& reports) {
  std::vector<Change> changes;
  std::ifstream in(reports);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string mark;
    std::string kind;
    std::string db;
    std::string key;
    words >> mark >> kind >> db >> key;
    if (mark == "?") {
      changes.push_back({kind[0], db, key});
    } else if (!changes.empty() && changes.back().outcome == Change::Outcome::kStopped) {
      if (mark == "!") {
        changes.back().outcome = Change::Outcome::kDone;
        changes.back().key = key;
      }
      if (mark == "x") changes.back().outcome = Change::Outcome::kFailed;
    }
  }
  return changes;
}

// The world after the change, if the change can be made in it.
std::optional<World> Apply(World w, const Change& c) {
  auto& cards = w.cards[c.db];
  if (c.kind == 'a') {
    cards.insert(c.key);
  } else if (c.kind == 'd') {
    const auto it = cards.find(c.key);
    if (it == cards.end()) return std::nullopt;
    cards.erase(it);
    w.safety = c.key;  // the last deletion's card; an older copy is replaced
  } else {
    if (w.safety.empty() || (!c.key.empty() && c.key != w.safety)) return std::nullopt;
    cards.insert(w.safety);
    w.safety.clear();
  }
  return w;
}

// The four safety files, when all are there and come from one card: its key; "" when none is
// there; nullopt when they do not belong together.
std::optional<std::string> ReadSafetyCopy() {
  using musik::FileExists;
  const int there = FileExists(musik::kSafetyCardFile) + FileExists(musik::kSafetyIndexFile) +
                    FileExists(musik::kSafetyTagFile) + FileExists(musik::kSafetyTracksFile);
  if (there == 0) return "";
  if (there != 4) return std::nullopt;
  const musik::CardDatabase safety{musik::kSafetyCardFile, musik::kSafetyIndexFile, musik::kSafetyTagFile,
                                   musik::kSafetyTracksFile};
  const std::string key = musik::ReadIndexEntry(safety, 0).key;
  musik::CardRecord card = musik::ReadCard(safety, 0);
  const musik::TrackListRecord tracks = musik::ReadTrackList(safety, 0);
  const bool one_card = musik::ReadLastIndex(safety) == 0 && card[musik::CardField::Titel] == key &&
                        tracks.row(1).titel == key && key.starts_with(card[musik::CardField::Herausgeber] + "-");
  if (!one_card) return std::nullopt;
  return key;
}

// Reopens the databases as the program does, reads them and the safety copy, and compares
// them with every world the reports allow, starting from the state file the last check left.
// Prints "lost L exchanged X extra E broken B failed F stopped A D R" (cards of acknowledged
// changes gone, cards in another place than the reports put them or made of two cards, cards
// beyond the reports, damaged files or leftovers, changes that failed with an error; the new
// cards, deletions and restores the kills stopped) and writes what it found as the new state.
// Fails when anything is wrong.
int SafetyCheck(const std::vector<musik::CardDatabase>& dbs, const std::string& reports, const std::string& state) {
  World start;
  {
    std::ifstream in(state);
    for (std::string place, key; in >> place >> key;) {
      if (place == "=") {
        start.safety = key;
      } else {
        start.cards[place].insert(key);
      }
    }
  }
  int exchanged = 0;
  int failed = 0;
  std::map<char, int> stopped;  // the changes the kills stopped, by kind
  std::set<World> worlds = {start};
  for (const Change& c : ReadChanges(reports)) {
    if (c.outcome == Change::Outcome::kFailed) continue;
    if (c.outcome == Change::Outcome::kStopped) ++stopped[c.kind];
    std::set<World> next;
    for (const World& w : worlds) {
      if (c.outcome == Change::Outcome::kStopped) next.insert(w);
      if (const auto after = Apply(w, c)) next.insert(*after);
    }
    if (next.empty()) {
      // An acknowledged change that no world allows: a deleted card that was not in its
      // database, a restored card that was not the last one deleted.
      std::fprintf(stderr, "the reports' %c %s %s fits no state\n", c.kind, c.db.c_str(), c.key.c_str());
      ++exchanged;
      for (World w : worlds) {  // taken as reported
        auto& cards = w.cards[c.db];
        if (c.kind != 'd') cards.insert(c.key);
        if (c.kind == 'd' && cards.count(c.key) > 0) cards.erase(cards.find(c.key));
        if (c.kind != 'a') w.safety = c.kind == 'd' ? c.key : "";
        next.insert(w);
      }
    }
    worlds = std::move(next);
  }
  {
    std::ifstream in(reports);
    for (std::string line; std::getline(in, line);) failed += line.starts_with("x ") && line.find(musik::kDatabaseBusyNotice) == std::string::npos;
  }

  World found;
  int broken = 0;
  {
    std::vector<std::unique_ptr<musik::DatabaseLock>> locks;
    for (const musik::CardDatabase& db : dbs) locks.push_back(std::make_unique<musik::DatabaseLock>(db));
    musik::SafetyCopyPresent();  // settles the safety copy, as a restore or a deletion does
    for (const musik::CardDatabase& db : dbs) {
      const std::string name = NameOf(db.mus);
      auto& cards = found.cards[name];
      if (!musik::FileExists(db.tag)) continue;
      const int32_t last = musik::ReadLastIndex(db);
      std::string previous;
      std::set<int32_t> numbers;
      for (int32_t p = 0; p <= last; ++p) {
        const musik::IndexEntry e = musik::ReadIndexEntry(db, p);
        musik::CardRecord card = musik::ReadCard(db, e.record_number);
        const musik::TrackListRecord tracks = musik::ReadTrackList(db, e.record_number);
        if ((p > 0 && musik::CompareKeys(previous, e.key) > 0) || !numbers.insert(e.record_number).second) {
          std::fprintf(stderr, "%s: index out of order or a record twice at %d\n", name.c_str(), p);
          ++broken;
        }
        if (card[musik::CardField::Titel] != e.key || tracks.row(1).titel != e.key ||
            !e.key.starts_with(card[musik::CardField::Herausgeber] + "-")) {
          std::fprintf(stderr, "%s: entry %s holds card %s of %s with track %s\n", name.c_str(), e.key.c_str(),
                       card[musik::CardField::Titel].c_str(), card[musik::CardField::Herausgeber].c_str(),
                       tracks.row(1).titel.c_str());
          ++exchanged;
        }
        previous = e.key;
        cards.insert(e.key);
      }
    }
    if (const auto safety = ReadSafetyCopy()) {
      found.safety = *safety;
    } else {
      std::fprintf(stderr, "the safety files come from different cards\n");
      ++exchanged;
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    if (e.path().filename().string().find(musik::kTempMarker) == std::string::npos) continue;
    std::fprintf(stderr, "left behind: %s\n", e.path().filename().c_str());
    ++broken;
  }

  // The nearest world the reports allow, by the places of the cards.
  const auto places = [](const World& w) {
    std::map<std::string, std::multiset<std::string>> at;
    for (const auto& [db, keys] : w.cards) {
      for (const std::string& k : keys) at[k].insert(db);
    }
    if (!w.safety.empty()) at[w.safety].insert("=");
    return at;
  };
  const auto seen = places(found);
  int lost = 0;
  int extra = 0;
  int misplaced = 0;
  int best = -1;
  for (const World& w : worlds) {
    const auto expected = places(w);
    int l = 0;
    int x = 0;
    int m = 0;
    for (const auto& [k, at] : expected) {
      const auto it = seen.find(k);
      if (it == seen.end()) {
        ++l;
      } else if (it->second != at) {
        ++m;
      }
    }
    for (const auto& [k, at] : seen) x += expected.count(k) == 0 ? 1 : 0;
    if (best < 0 || l + x + m < best) {
      best = l + x + m;
      lost = l;
      extra = x;
      misplaced = m;
    }
  }
  if (best > 0) {
    std::fprintf(stderr, "found:");
    for (const auto& [k, at] : seen) std::fprintf(stderr, " %s@%s", k.c_str(), at.begin()->c_str());
    std::fprintf(stderr, "\n");
  }
  exchanged += misplaced;
  std::printf("lost %d exchanged %d extra %d broken %d failed %d stopped %d %d %d\n", lost, exchanged, extra, broken,
              failed, stopped['a'], stopped['d'], stopped['r']);

  std::ofstream out(state, std::ios::trunc);
  for (const auto& [db, keys] : found.cards) {
    for (const std::string& k : keys) out << db << ' ' << k << '\n';
  }
  if (!found.safety.empty()) out << "= " << found.safety << '\n';
  return lost + exchanged + extra + broken + failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: stress_saver save DB.MUS SEED | check DB.MUS REPORTS\n"
                 "       stress_saver safety DB.MUS SEED TURN | safety-check A.MUS B.MUS REPORTS STATE\n");
    return 2;
  }
  const std::string mode = argv[1];
  const musik::CardDatabase db = musik::DatabasePathsFor(argv[2]);
  try {
    if (mode == "save") return Save(db, argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1);
    if (mode == "safety" && argc > 4) return SafetySave(db, static_cast<unsigned>(std::atoi(argv[3])), argv[4]);
    if (mode == "safety-check" && argc > 5) return SafetyCheck({db, musik::DatabasePathsFor(argv[3])}, argv[4], argv[5]);
    return Check(db, argc > 3 ? argv[3] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
