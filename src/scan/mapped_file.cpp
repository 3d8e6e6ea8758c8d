#include "scan/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "store/io_error.h"

namespace musik {

namespace {

// One live mapping in the SIGBUS handler's table, which the handler reads without locks.
// A slot is claimed with `used`, then `end` and `begin` are set; `begin` non-zero means
// the slot is live. It is cleared before the range is unmapped.
struct GuardSlot {
  std::atomic<bool> used{false};
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> damaged{false};
};

}  // namespace

struct MappingGuard {
  using Slot = GuardSlot;
  static constexpr int kSlots = 64;
  static inline Slot slots[kSlots];
  static inline struct sigaction previous {};
  static inline uintptr_t page_size = 4096;

  static void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
      page_size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
      struct sigaction action {};
      action.sa_sigaction = &OnBusError;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      ::sigaction(SIGBUS, &action, &previous);
    });
  }

  // A slot for [begin, begin + length), or -1 when the table is full.
  static int Register(const void* begin, std::size_t length) {
    for (int i = 0; i < kSlots; ++i) {
      bool expected = false;
      if (!slots[i].used.compare_exchange_strong(expected, true)) continue;
      const auto b = reinterpret_cast<uintptr_t>(begin);
      slots[i].damaged.store(false);
      slots[i].end.store(b + (length + page_size - 1) / page_size * page_size);
      slots[i].begin.store(b, std::memory_order_release);
      return i;
    }
    return -1;
  }

  static void Unregister(int slot) {
    slots[slot].begin.store(0, std::memory_order_release);
    slots[slot].end.store(0);
    slots[slot].used.store(false);
  }

  static void OnBusError(int sig, siginfo_t* info, void* context) {
    // Only a fault raised by the kernel names an address (si_code > 0); a SIGBUS sent by
    // kill() or raise() does not.
    if (info != nullptr && info->si_code > 0) {
      const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
      for (Slot& s : slots) {
        const uintptr_t b = s.begin.load(std::memory_order_acquire);
        if (b == 0 || address < b || address >= s.end.load()) continue;
        void* page = reinterpret_cast<void*>(address & ~(page_size - 1));
        // A private page of zeros over the lost one: the faulting read is repeated and finds
        // zeros, and the scan stops at its next check.
        if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
        s.damaged.store(true);
        MappedRecordFile::damage_events_.fetch_add(1);
        return;
      }
    }
    // Not ours: the action that was there before, or the default one, raised again so that
    // it takes effect when this handler returns; the program ends as it would have without it.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(sig, info, context);
    } else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
               previous.sa_handler != SIG_IGN) {
      previous.sa_handler(sig);
    } else {
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      ::sigaction(SIGBUS, &fallback, nullptr);
      ::raise(sig);
    }
  }
};

// One open file and, when it could be mapped, a read-only shared mapping of all of it,
// with the identity the file had when it was opened.
class FileMapping {
 public:
  FileMapping(const std::string& path, bool map) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) ThrowErrno(errno, path);
    if (fstat(fd_, &identity_) != 0) {
      const int err = errno;
      ::close(fd_);
      ThrowErrno(err, path);
    }
    const auto length = static_cast<std::size_t>(identity_.st_size);
    if (length > 0 && map) {
      MappingGuard::Install();
      void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
      if (p != MAP_FAILED) {
        guard_slot_ = MappingGuard::Register(p, length);
        if (guard_slot_ >= 0) {
          map_ = static_cast<const uint8_t*>(p);
          length_ = length;
        } else {
          ::munmap(p, length);  // unguarded, a shortened file would end the program: read instead
        }
      }
    }
  }
  ~FileMapping() {
    if (map_ != nullptr) {
      MappingGuard::Unregister(guard_slot_);
      ::munmap(const_cast<uint8_t*>(map_), length_);
    }
    ::close(fd_);
  }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  int fd() const { return fd_; }
  const uint8_t* map() const { return map_; }
  std::size_t length() const { return length_; }
  int64_t size() const { return static_cast<int64_t>(identity_.st_size); }
  bool damaged() const { return guard_slot_ >= 0 && MappingGuard::slots[guard_slot_].damaged.load(std::memory_order_relaxed); }
  // Whether `now`, a fresh stat() of the path, shows the file this mapping was made from, unchanged.
  bool Shows(const struct stat& now) const {
    return now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino && now.st_size == identity_.st_size &&
           now.st_mtim.tv_sec == identity_.st_mtim.tv_sec && now.st_mtim.tv_nsec == identity_.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == identity_.st_ctim.tv_sec && now.st_ctim.tv_nsec == identity_.st_ctim.tv_nsec;
  }

 private:
  int fd_ = -1;
  struct stat identity_ {};
  const uint8_t* map_ = nullptr;
  std::size_t length_ = 0;
  int guard_slot_ = -1;  // this mapping's entry in the SIGBUS handler's table
};

namespace {

// The mappings kept between commands, most recently used first (see the header).
class KeptMappings {
 public:
  std::shared_ptr<FileMapping> For(const std::string& path) {
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) ThrowErrno(errno, path);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->path != path) continue;
      std::shared_ptr<FileMapping> mapping = it->mapping;
      kept_.erase(it);
      if (mapping->damaged() || !mapping->Shows(now)) break;  // changed: map anew
      kept_.insert(kept_.begin(), {path, mapping});
      return mapping;
    }
    auto mapping = std::make_shared<FileMapping>(path, true);
    if (mapping->map() != nullptr) {
      kept_.insert(kept_.begin(), {path, mapping});
      if (kept_.size() > kKept) kept_.pop_back();
    }
    return mapping;
  }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.clear();
  }

 private:
  // The three mapped files of one database and one more (a second database in the same command).
  static constexpr std::size_t kKept = 4;
  struct Kept {
    std::string path;
    std::shared_ptr<FileMapping> mapping;
  };
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

KeptMappings& Kept() {
  static KeptMappings* kept = new KeptMappings;  // never destroyed: scans may run during exit
  return *kept;
}

}  // namespace

MappedRecordFile::MappedRecordFile(const std::string& path, std::size_t record_size, Access access)
    : path_(path), record_size_(record_size) {
  if (path.empty()) throw IoError(kFileNotFound);
  file_ = access == Access::kMapped ? Kept().For(path) : std::make_shared<FileMapping>(path, false);
  record_count_ = file_->size() / static_cast<int64_t>(record_size_);
  map_ = file_->map();
  if (map_ == nullptr) buffer_.resize(record_size_);
}

MappedRecordFile::~MappedRecordFile() = default;

void MappedRecordFile::ReleaseKept() { Kept().Release(); }

bool MappedRecordFile::damaged() const { return file_->damaged(); }

bool MappedRecordFile::Changed() const {
  struct stat now {};
  return ::stat(path_.c_str(), &now) != 0 || !file_->Shows(now);
}

void MappedRecordFile::CheckIntact() const {
  if (map_ == nullptr) return;  // record reads check each read themselves
  if (damaged()) ThrowAbout(kReadPastEof, path_);
  // Bytes cut off inside the last page read as zeros without a fault; the size tells.
  struct stat st {};
  if (fstat(file_->fd(), &st) != 0) ThrowErrno(errno, path_);
  if (st.st_size < static_cast<off_t>(record_count_) * static_cast<off_t>(record_size_)) ThrowAbout(kReadPastEof, path_);
}

const uint8_t* MappedRecordFile::Record(int64_t n) {
  if (n < 0 || n >= record_count_) ThrowAbout(kReadPastEof, path_);
  const std::size_t offset = static_cast<std::size_t>(n) * record_size_;
  if (map_ != nullptr) return map_ + offset;
  std::size_t done = 0;
  while (done < record_size_) {
    const ssize_t got =
        ::pread(file_->fd(), buffer_.data() + done, record_size_ - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    if (got == 0) ThrowAbout(kReadPastEof, path_);
    done += static_cast<std::size_t>(got);
  }
  return buffer_.data();
}

}  // namespace musik
