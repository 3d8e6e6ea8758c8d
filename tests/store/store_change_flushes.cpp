// The flushes of a change of several files, in the order a power cut needs them. The file
// calls of a change are recorded and checked against the order in which the disk must have
// them, since it may keep unflushed writes and names in any order. A test program of its own
// (tests/CMakeLists.txt): its fsync, pwrite, ftruncate, link, rename and unlink stand in for
// the C library's, pass each call on to the system and note it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_save.h"
#include "maintenance/card_maintenance.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/temp_dir.h"

namespace {

// One file call: a write ('W', a truncation too), a flush of a file ('F') or of a folder ('D'),
// a hard link ('L', from -> to), a rename ('R', from -> to) or an erasure ('U').
struct Call {
  char kind;
  std::string path;
  std::string to = {};
};

std::mutex calls_mutex;
std::vector<Call>* recording = nullptr;

std::string PathOf(int fd) {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

std::string Absolute(const char* path) { return std::filesystem::absolute(path).lexically_normal().string(); }

void Note(const std::function<Call()>& call) {
  const std::lock_guard<std::mutex> lock(calls_mutex);
  if (recording != nullptr) recording->push_back(call());
}

}  // namespace

extern "C" {

int fsync(int fd) {
  Note([fd] {
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    return Call{folder ? 'D' : 'F', PathOf(fd)};
  });
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  Note([fd] { return Call{'W', PathOf(fd)}; });
  return ::syscall(SYS_pwrite64, fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) { return pwrite(fd, buf, n, offset); }

int ftruncate(int fd, off_t length) {
  Note([fd] { return Call{'W', PathOf(fd)}; });
  return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}

int link(const char* from, const char* to) {
  Note([&] { return Call{'L', Absolute(from), Absolute(to)}; });
  return static_cast<int>(::syscall(SYS_link, from, to));
}

int rename(const char* from, const char* to) {
  Note([&] { return Call{'R', Absolute(from), Absolute(to)}; });
  return static_cast<int>(::syscall(SYS_rename, from, to));
}

int unlink(const char* path) {
  Note([&] { return Call{'U', Absolute(path)}; });
  return static_cast<int>(::syscall(SYS_unlink, path));
}

}  // extern "C"

namespace musik {
namespace {

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

class FlushOrderTest : public testing::TempDirTest {
 protected:
  // The calls of `op`.
  static std::vector<Call> Record(const std::function<void()>& op) {
    std::vector<Call> calls;
    {
      const std::lock_guard<std::mutex> lock(calls_mutex);
      recording = &calls;
    }
    op();
    const std::lock_guard<std::mutex> lock(calls_mutex);
    recording = nullptr;
    return calls;
  }
};

// Checks the calls of one committed change of `db` against the flushes it needs:
//   the journal's bytes are flushed before it gets its name; the claims get their names and
//   their folders are flushed before the journal gets its name; the journal's name and the
//   second names are flushed before any step; every file a step writes or renames into place,
//   and every folder whose names a step changes, is flushed before the journal is erased; the
//   journal's folder is flushed after it is erased.
void ExpectFlushedInOrder(const std::vector<Call>& calls, const CardDatabase& db, const std::string& what) {
  SCOPED_TRACE(what);
  const std::string journal = JournalPath(db);
  const auto find = [&](std::size_t from, const std::function<bool(const Call&)>& is) -> std::optional<std::size_t> {
    for (std::size_t i = from; i < calls.size(); ++i) {
      if (is(calls[i])) return i;
    }
    return std::nullopt;
  };
  const auto flushed_between = [&](char kind, const std::string& path, std::size_t from, std::size_t to) {
    return find(from, [&](const Call& c) { return c.kind == kind && c.path == path; }).value_or(SIZE_MAX) < to;
  };
  const auto named = find(0, [&](const Call& c) { return c.kind == 'R' && c.to == journal; });
  ASSERT_TRUE(named) << "the journal never got its name";
  const auto erased = find(*named, [&](const Call& c) { return c.kind == 'U' && c.path == journal; });
  ASSERT_TRUE(erased) << "the journal was not erased";
  // The journal's bytes.
  const std::string temp = calls[*named].path;
  std::size_t last_write = 0;
  for (std::size_t i = 0; i < *named; ++i) {
    if (calls[i].kind == 'W' && calls[i].path == temp) last_write = i;
  }
  EXPECT_TRUE(flushed_between('F', temp, last_write, *named)) << "the journal's bytes are not flushed before its name";
  // The claims, before the journal's name.
  for (std::size_t i = 0; i < *named; ++i) {
    const Call& c = calls[i];
    if (c.kind != 'R' || !c.to.ends_with(".~claim")) continue;
    EXPECT_TRUE(flushed_between('D', FolderOf(c.to), i, *named)) << "the claim's name is not flushed: " << c.to;
  }
  // The steps: the changes of the database's and the safety copy's files after the journal's name.
  const CardDatabase safety = SafetyCopyFiles();
  std::vector<std::string> files = {db.mus, db.idx, db.tag, db.dat, safety.mus, safety.idx, safety.tag, safety.dat};
  const auto is_file = [&](const std::string& path) { return std::find(files.begin(), files.end(), path) != files.end(); };
  const auto first_step = find(*named, [&](const Call& c) {
    return (c.kind == 'W' && is_file(c.path)) || (c.kind == 'R' && is_file(c.to)) || (c.kind == 'U' && is_file(c.path));
  });
  ASSERT_TRUE(first_step) << "no step after the journal";
  EXPECT_TRUE(flushed_between('D', FolderOf(journal), *named, *first_step))
      << "the journal's name is not flushed before the first step";
  for (std::size_t i = 0; i < *named; ++i) {
    if (calls[i].kind == 'L' && is_file(calls[i].path)) {
      EXPECT_TRUE(flushed_between('D', FolderOf(calls[i].to), i, *first_step))
          << "the second name is not flushed before the first step: " << calls[i].to;
    }
  }
  for (std::size_t i = *named; i < *erased; ++i) {
    const Call& c = calls[i];
    if (c.kind == 'W' && is_file(c.path)) {
      EXPECT_TRUE(flushed_between('F', c.path, i, *erased)) << "not flushed before the journal goes: " << c.path;
    } else if (c.kind == 'R' && is_file(c.to)) {
      // The new content: written beside the file before the journal, flushed under either name.
      EXPECT_TRUE(flushed_between('F', c.to, i, *erased) || flushed_between('F', c.path, 0, *erased))
          << "the new content is not flushed before the journal goes: " << c.to;
      EXPECT_TRUE(flushed_between('D', FolderOf(c.to), i, *erased)) << "the rename is not flushed: " << c.to;
    } else if (c.kind == 'U' && is_file(c.path)) {
      EXPECT_TRUE(flushed_between('D', FolderOf(c.path), i, *erased)) << "the erasure is not flushed: " << c.path;
    }
  }
  EXPECT_TRUE(flushed_between('D', FolderOf(journal), *erased, calls.size()))
      << "the journal's erasure is not flushed before the change is reported done";
}

std::array<std::string, kCardFieldCount> TitleOnly(const std::string& title) {
  std::array<std::string, kCardFieldCount> f;
  f[0] = title;
  return f;
}

// A new card, a deletion with its safety copy and its restore, in a database held open (its
// index then written into the spare) in a folder other than the working folder, which holds the
// safety copy: every change flushes what a power cut at any moment needs.
TEST_F(FlushOrderTest, EveryChangeFlushesInTheOrderAPowerCutNeeds) {
  std::filesystem::create_directories(Path("db"));
  const CardDatabase db = RealFiles(testing::BuildDatabase(
      Path("db/jazz.MUS"), {{.titel = "Adagio", .record_number = 0}, {.titel = "Blues", .record_number = 1}}));
  const DatabaseLock lock(db);
  StoreNewCard(db, TitleOnly("Aria"));  // leaves the spare
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"new card", [&] { StoreNewCard(db, TitleOnly("Ballade")); }},
      {"new card with a safety copy present", [&] { StoreNewCard(db, TitleOnly("Cello")); }},
      {"deletion with a safety copy", [&] { DeleteCardAt(db, 1, true); }},
      {"deletion replacing a safety copy", [&] { DeleteCardAt(db, 1, true); }},
      {"restore", [&] { RestoreSafetyCopy(db); }},
  };
  for (const auto& [what, change] : changes) ExpectFlushedInOrder(Record(change), db, what);
}

}  // namespace
}  // namespace musik
