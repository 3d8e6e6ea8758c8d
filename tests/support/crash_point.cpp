/*
 * Crashes are simulated in a forked child, so the test process lives on and sees the files as the
 * dead child left them. The tests then open the database again under its lock and walk the index
 * and the folder for damage.
 */
#include "support/crash_point.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "cards/card_save.h"
#include "store/index.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik::testing {

bool RunWithCrashAt(int k, const std::function<void()>& op) {
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    // True stops a caller's loop over k, which would otherwise go on forking.
    return true;
  }
  if (pid == 0) {
    SetCrashPoint(k);
    try {
      op();
    } catch (...) {
      // An exception must not leave the child, or a second copy of the test run would go on from
      // here.
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCrashExitCode) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the operation failed at crash point " << k;
  return true;
}

void LeaveHalfDoneNewCard(const CardDatabase& db) {
  std::array<std::string, kCardFieldCount> fields;
  fields[0] = "Ballade";
  const auto size = std::filesystem::file_size(db.mus);
  // Each crash that left the .MUS file at its old size is settled in the body, and the next k is
  // tried. The first one that changed the size ends the loop before any lock is taken, so the
  // journal is still there.
  for (int k = 1; !RunWithCrashAt(k, [&] { StoreNewCard(db, fields); }) && std::filesystem::file_size(db.mus) == size;
       ++k) {
    const DatabaseLock reopened(db);  // settles what the crash left
  }
  EXPECT_TRUE(std::filesystem::exists(JournalPath(db)));
}

std::vector<std::string> ExpectConsistent(const CardDatabase& db) {
  DatabaseLock lock(db);
  std::vector<std::string> keys;
  const std::filesystem::path folder = std::filesystem::path(db.mus).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder)) {
    const std::string name = e.path().filename().string();
    const bool lock_file = e.path().string() == db.idx + kTempMarker + "lock";
    EXPECT_TRUE(lock_file || name.find(kTempMarker) == std::string::npos) << "left behind: " << name;
  }
  if (!FileExists(db.tag) && !FileExists(db.idx)) return keys;
  const int32_t last_index = ReadLastIndex(db);
  std::set<int32_t> numbers;
  // The last index is itself a position: 2 means entries 0, 1 and 2.
  for (int32_t p = 0; p <= last_index; ++p) {
    const IndexEntry entry = ReadIndexEntry(db, p);
    if (!keys.empty()) {
      // Equal neighbouring keys pass, since two cards may share a key.
      EXPECT_LE(CompareKeys(keys.back(), entry.key), 0) << "out of order at " << p;
    }
    keys.push_back(entry.key);
    EXPECT_TRUE(numbers.insert(entry.record_number).second) << "record " << entry.record_number << " twice";
    ReadCard(db, entry.record_number);
    ReadTrackList(db, entry.record_number);
  }
  return keys;
}

}  // namespace musik::testing
