/*
 * Replays a journaled change of several files with plain system calls and counts the flushes it
 * costs. The constructor lays out the starting files, Run carries out the change, and Reset
 * belongs between two runs, to restore what a run erased and erase what it created. The fsync and
 * sync_file_range defined here serve the whole process, and CountedFlushCalls reads their totals.
 */
#include "floor_write.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace {

std::atomic<int64_t> fsync_calls{0};
std::atomic<int64_t> range_sync_calls{0};

}  // namespace

// The process's own definitions take the place of the C library's, counting each call.
extern "C" int fsync(int fd) {
  fsync_calls.fetch_add(1, std::memory_order_relaxed);
  // The raw system call is needed because calling fsync by name would enter this function again.
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t bytes, unsigned int flags) {
  range_sync_calls.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(::syscall(SYS_sync_file_range, fd, offset, bytes, flags));
}

namespace musik::bench {

// The totals include the floor's own flushes; the share of one command is the difference of two
// readings.
FlushCalls CountedFlushCalls() {
  return {fsync_calls.load(std::memory_order_relaxed), range_sync_calls.load(std::memory_order_relaxed)};
}

namespace {

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::perror(what.c_str());
  std::abort();
}

int Open(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  Check(fd >= 0, path);
  return fd;
}

// pwrite may take fewer bytes than offered: if 4 of 10 are written, the next round offers 6 at at
// + 4. Zero counts as a failure, or the loop could spin forever.
void WriteAll(int fd, const std::vector<uint8_t>& bytes, off_t at) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    Check(put > 0, "pwrite");
    done += static_cast<std::size_t>(put);
  }
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = Open(path, O_RDWR | O_CREAT | O_TRUNC);
  WriteAll(fd, bytes, 0);
  ::close(fd);
}

}  // namespace

// Everything already in the folder is erased, so it must belong to the floor alone. The closing
// sync keeps the setup's writes out of the first Run's flushes.
WriteFloor::WriteFloor(const std::string& folder, std::vector<FloorStep> steps, std::size_t journal_bytes, bool claim)
    : folder_(folder), steps_(std::move(steps)), journal_(journal_bytes, 0x4A), claim_(claim) {
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  for (const FloorStep& s : steps_) {
    // The file as the change finds it: a record file, or the old content of a file replaced
    // (its spare of the same size, whose blocks are allocated).
    if (s.kind == FloorStep::Kind::kRecord) WriteFile(Path(s.name), std::vector<uint8_t>(s.append ? 0 : s.bytes.size()));
    if (s.kind == FloorStep::Kind::kReplace && s.spare) {
      WriteFile(Path(s.name), s.bytes);
      WriteFile(Path(s.name + ".spare"), s.bytes);
    }
  }
  Reset();
  ::sync();
}

WriteFloor::~WriteFloor() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void WriteFloor::Reset() {
  for (const FloorStep& s : steps_) {
    if (s.kind == FloorStep::Kind::kRemove) WriteFile(Path(s.name), s.bytes);
    if (s.kind == FloorStep::Kind::kReplace && !s.spare) ::unlink(Path(s.name).c_str());
  }
}

// Renames and erasures change the folder's entries, so it is the folder that has to be flushed to
// make them last.
void WriteFloor::FlushFolder() {
  const int fd = Open(folder_, O_RDONLY | O_DIRECTORY);
  Check(::fsync(fd) == 0, "fsync folder");
  ::close(fd);
  ++folder_flushes_;
}

void WriteFloor::Run() {
  file_flushes_ = 0;
  folder_flushes_ = 0;
  const auto flush = [this](int fd) {
    Check(::fsync(fd) == 0, "fsync");
    ++file_flushes_;
  };
  // 1. The new contents written, their writing out started; the journal and the claim.
  std::vector<int> contents;  // one per kReplace step, in order
  for (const FloorStep& s : steps_) {
    if (s.kind != FloorStep::Kind::kReplace) continue;
    const std::string temp = Path(s.name + (s.spare ? ".spare" : ".new"));
    // A spare is opened without O_TRUNC, so its allocated blocks are overwritten instead of being
    // freed and allocated anew.
    const int fd = Open(temp, s.spare ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC);
    WriteAll(fd, s.bytes, 0);
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    contents.push_back(fd);
  }
  std::vector<std::pair<std::string, int>> sealed;  // the claim, then the journal
  if (claim_) sealed.emplace_back("claim", -1);
  sealed.emplace_back("journal", -1);
  for (auto& [name, fd] : sealed) {
    fd = Open(Path(name + ".new"), O_RDWR | O_CREAT | O_TRUNC);
    WriteAll(fd, journal_, 0);
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (const auto& [name, fd] : sealed) flush(fd);
  for (const FloorStep& s : steps_) {
    // Records are written in place, so a second name would show the new bytes as well and keep
    // nothing. After Reset, a replaced file without a spare does not exist and has no old content
    // to keep.
    if (s.kind == FloorStep::Kind::kRecord || !std::filesystem::exists(Path(s.name))) continue;
    Check(::link(Path(s.name).c_str(), Path(s.name + ".old").c_str()) == 0, "link");
  }
  for (const auto& [name, fd] : sealed) {
    ::close(fd);
    Check(::rename(Path(name + ".new").c_str(), Path(name).c_str()) == 0, "rename");
    FlushFolder();
  }
  // 2. The steps, then every file written and the folder flushed once.
  std::vector<int> written;
  for (const FloorStep& s : steps_) {
    if (s.kind != FloorStep::Kind::kRecord) continue;
    const int fd = Open(Path(s.name), O_RDWR);
    WriteAll(fd, s.bytes, s.append ? ::lseek(fd, 0, SEEK_END) : 0);
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    written.push_back(fd);
  }
  // contents is in step order, so next moves on at kReplace steps only. A descriptor stays valid
  // across the rename, so the flush below reaches the file under its final name.
  std::size_t next = 0;
  for (const FloorStep& s : steps_) {
    if (s.kind == FloorStep::Kind::kReplace) {
      written.push_back(contents[next++]);
      const std::string temp = Path(s.name + (s.spare ? ".spare" : ".new"));
      Check(::rename(temp.c_str(), Path(s.name).c_str()) == 0, "rename");
    } else if (s.kind == FloorStep::Kind::kRemove) {
      Check(::unlink(Path(s.name).c_str()) == 0, "unlink");
    }
  }
  // With a claim, two records and one replaced file, a run makes 5 file flushes (2 before the
  // renames, 3 here) and 4 folder flushes; without the claim, 4 and 3.
  for (const int fd : written) {
    flush(fd);
    ::close(fd);
  }
  FlushFolder();
  // 3. The journal erased: done.
  Check(::unlink(Path("journal").c_str()) == 0, "unlink journal");
  FlushFolder();
  if (claim_) ::unlink(Path("claim").c_str());
  for (const FloorStep& s : steps_) {
    const std::string old = Path(s.name + ".old");
    // The old content, kept by its second name, becomes the spare of the next run, so two files
    // trade places from run to run.
    if (s.kind == FloorStep::Kind::kReplace && s.spare) {
      ::rename(old.c_str(), Path(s.name + ".spare").c_str());
    } else {
      ::unlink(old.c_str());
    }
  }
}

}  // namespace musik::bench
