/*
 * Reads and writes files as numbered records over raw POSIX calls and replaces whole files so that
 * a reader finds either the old or the new content under the name. A record number becomes a byte
 * offset by multiplying with the record size, and RecordFile remembers how far and how gaplessly
 * it has written. ReplaceFile ties the parts together: ReplacementFor resolves the target and
 * decides between renaming and writing directly, WriteTempBeside fills and flushes a temporary
 * file, then the rename and a folder sync publish it. The hooks run ahead of the changes they
 * announce, so that a test can stop the process before one happens. System errors are thrown,
 * except in the best-effort steps.
 */
#include "store/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "store/io_error.h"

namespace musik {
namespace {

int OpenFlags(RecordFile::Mode mode) {
  switch (mode) {
    case RecordFile::Mode::Read: return O_RDONLY;
    case RecordFile::Mode::Update: return O_RDWR;
    case RecordFile::Mode::OpenOrCreate: return O_RDWR | O_CREAT;
    case RecordFile::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

// Reads exactly len bytes at offset unless the file ends first; returns the bytes read.
std::size_t ReadFully(int fd, uint8_t* p, std::size_t len, off_t offset, const std::string& path) {
  // pread may deliver less than asked, so the loop continues behind what has arrived. An
  // interrupted call transferred nothing and is repeated at the same place. Since pread takes its
  // own offset, the descriptor's position is neither used nor moved.
  std::size_t done = 0;
  while (done < len) {
    const ssize_t got = pread(fd, p + done, len - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void WriteFully(int fd, const uint8_t* p, std::size_t len, off_t offset, const std::string& path) {
  // The hooks run once per block, not once per pwrite, so a block that the system takes in several
  // pieces still counts as one change and one write call.
  BeforeFileChange();
  BeforeWriteCall();
  std::size_t done = 0;
  while (done < len) {
    const ssize_t put = pwrite(fd, p + done, len - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    // Without this, a call that accepts nothing would leave `done` unchanged and the loop would
    // never end.
    if (put == 0) ThrowAbout(kDiskFull, path);
    done += static_cast<std::size_t>(put);
  }
}

// Writes len bytes in order from where the descriptor stands (a pipe, a terminal, a device).
void WriteInOrder(int fd, const uint8_t* p, std::size_t len, const std::string& path) {
  BeforeFileChange();
  BeforeWriteCall();
  std::size_t done = 0;
  while (done < len) {
    const ssize_t put = ::write(fd, p + done, len - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    if (put == 0) ThrowAbout(kDiskFull, path);
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "x/a" gives "x".
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

RecordFile::RecordFile(const std::string& path, std::size_t record_size, Mode mode)
    : path_(path), record_size_(record_size) {
  if (path.empty()) throw IoError(kFileNotFound);
  // OpenOrCreate counts as a change only when the file is missing, because opening an existing one
  // alters nothing. The hook has to run before open(), which itself creates or empties the file.
  if (mode == Mode::Create || (mode == Mode::OpenOrCreate && !FileExists(path))) BeforeFileChange();
  if (mode != Mode::Read) BeforeWriteAccess(path);
  fd_ = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowErrno(errno, path);
}

// written_end_ starts at 0 wherever the descriptor stands, so record numbers count from the first
// byte sent through this object, not from the start of the underlying file.
RecordFile::RecordFile(int fd, const std::string& name, std::size_t record_size)
    : path_(name), record_size_(record_size), fd_(fd), stream_(true) {}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Read(int64_t n, std::span<uint8_t> out) const {
  if (n < 0) ThrowAbout(kReadPastEof, path_);
  // `out` must have room for a whole record, since the length comes from record_size_ and not from
  // the span. With records of 100 bytes, record 3 is read from byte 300.
  const std::size_t got = ReadFully(fd_, out.data(), record_size_, static_cast<off_t>(n * record_size_), path_);
  if (got < record_size_) ThrowAbout(kReadPastEof, path_);
}

std::size_t RecordFile::ReadBlock(int64_t first, std::size_t count, std::span<uint8_t> buf) const {
  if (first < 0) ThrowAbout(kReadPastEof, path_);
  const std::size_t got =
      ReadFully(fd_, buf.data(), count * record_size_, static_cast<off_t>(first * record_size_), path_);
  // The division drops a record cut off by the end of the file: with records of 100 bytes and 250
  // bytes left, 2 is returned, though the buffer also holds 50 bytes of the third.
  return got / record_size_;
}

void RecordFile::Write(int64_t n, std::span<const uint8_t> record) { WriteBlock(n, 1, record); }

void RecordFile::WriteBlock(int64_t first, std::size_t count, std::span<const uint8_t> records) {
  if (first < 0) ThrowAbout(kReadPastEof, path_);
  const auto at = static_cast<int64_t>(first * record_size_);
  if (stream_) {
    // Nothing can be sought: the records must come in order.
    if (at != written_end_) ThrowAbout(kAccessDenied, path_);
    WriteInOrder(fd_, records.data(), count * record_size_, path_);
    // Advanced only after the whole block went out; the next block must start exactly here.
    written_end_ += static_cast<int64_t>(count * record_size_);
    return;
  }
  WriteFully(fd_, records.data(), count * record_size_, static_cast<off_t>(at), path_);
  // Compared before written_end_ moves. With records of 10 bytes, writing record 0 and then record
  // 2 starts at 20 while the end is 10, which marks a gap. The mark stays even if record 1 is
  // written later; rewriting earlier records sets none.
  if (at > written_end_) gaps_ = true;
  written_end_ = std::max(written_end_, at + static_cast<int64_t>(count * record_size_));
}

void RecordFile::Truncate(int64_t bytes) {
  BeforeFileChange();
  if (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) ThrowErrno(errno, path_);
}

std::span<uint8_t> BlockBuffer::For(int64_t file_offset, std::size_t bytes) {
  constexpr std::size_t kPage = 4096;
  // Growing may move the storage, so a span from an earlier call must not be used after this one,
  // and the address is taken only afterwards. The extra page makes room for any skip, which is at
  // most 4095.
  if (storage_.size() < bytes + kPage) storage_.resize(bytes + kPage);
  const auto address = reinterpret_cast<uintptr_t>(storage_.data());
  // Makes the returned address equal to file_offset + 2048 modulo 4096. For offset 0 and storage
  // at 16 past a page boundary, the skip is 2032 and the block starts at 2048 in its page. A
  // negative difference wraps around, which does no harm because 4096 divides the range of the
  // unsigned type.
  const std::size_t skip = (kPage / 2 + static_cast<uintptr_t>(file_offset) - address) % kPage;
  return std::span<uint8_t>(storage_.data() + skip, bytes);
}

int64_t RecordFile::RecordCount() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
  // An incomplete record at the end is not counted.
  return static_cast<int64_t>(st.st_size) / static_cast<int64_t>(record_size_);
}

void RecordFile::Sync() {
  // A pipe, a terminal or a device has nothing to flush.
  if (fsync(fd_) != 0 && !(stream_ && (errno == EINVAL || errno == EROFS || errno == ENOTSUP))) {
    ThrowErrno(errno, path_);
  }
}

// Offset 0 with length 0 means the whole file. The result is ignored because this is only a head
// start: it makes nothing durable, and Sync() is still needed.
void RecordFile::StartWriteOut() { ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE); }

void RecordFile::Close() {
  const int fd = fd_;
  // Cleared before the close, so that the destructor does not close the same number again when
  // this throws; by then it could belong to another file. A second Close() does nothing.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) ThrowErrno(errno, path_);
}

// Weak, so that the test build's hooks replace them.
__attribute__((weak)) void BeforeFileChange() {}
__attribute__((weak)) void BeforeWriteCall() {}
__attribute__((weak)) int OpenFault(const std::string&, bool) { return 0; }
__attribute__((weak)) void BeforeWriteAccess(const std::string&) {}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as existing, while a folder, a device
  // or a dangling link does not.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void EraseFile(const std::string& path) {
  BeforeFileChange();
  if (::unlink(path.c_str()) != 0) ThrowErrno(errno, path);
}

void RenameFile(const std::string& from, const std::string& to) {
  BeforeFileChange();
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowErrno(errno, to);
}

void TruncateFile(const std::string& path, int64_t size) {
  BeforeFileChange();
  BeforeWriteAccess(path);
  if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) ThrowErrno(errno, path);
}

bool WriteProtected(const std::string& path) {
  struct stat st {};
  // A file that cannot be examined, such as one not yet there, counts as not protected, which lets
  // ReplacementFor go on to a new file.
  if (::stat(path.c_str(), &st) != 0) return false;
  const uid_t user = ::geteuid();
  if (user == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // Only the first matching class decides, as in the system's own check: an owner facing mode 0464
  // is refused even though the group may write.
  if (st.st_uid == user) return (st.st_mode & S_IWUSR) == 0;
  bool in_group = st.st_gid == ::getegid();
  if (!in_group) {
    // The first call only asks for the number of groups, the second fetches them. If the two
    // disagree, the list is ignored and the bits for others decide.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, groups.data()) == count) {
      in_group = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
  }
  return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) == 0;
}

namespace {

// The path that the symbolic link `file` names, relative to the link's folder; nothing when
// `file` is not a link.
std::optional<std::string> LinkTarget(const std::string& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
  const ssize_t n = ::readlink(file.c_str(), link.data(), link.size());
  if (n < 0) ThrowErrno(errno);
  // readlink adds no terminator and returns the length, so the buffer is cut to it.
  link.resize(static_cast<std::size_t>(n));
  const std::size_t slash = file.rfind('/');
  // A relative target counts from the link's folder: "/a/b/l" naming "../c" gives "/a/b/../c". An
  // absolute target, or a link given without a folder, is returned as it stands.
  return (!link.empty() && link.front() == '/') || slash == std::string::npos ? link : file.substr(0, slash + 1) + link;
}

// A chain of links is followed this far; a loop ends in the system's own error.
constexpr int kMostLinks = 40;

}  // namespace

std::string RealPath(const std::string& path) {
  if (path.empty()) throw IoError(kFileNotFound);
  std::string file = path;
  for (int hops = 0;; ++hops) {
    const std::optional<std::string> next = LinkTarget(file);
    if (!next) break;
    // Forty links are followed; finding a forty-first is the error.
    if (hops == kMostLinks) ThrowErrno(ELOOP);
    file = *next;
  }
  // The folder by its own real path, so that every name of a file gives the same path.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) return file;
  // The weak form also accepts a path whose last parts do not exist yet, as for a new file. If it
  // fails, the absolute path without resolved folders has to do.
  const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute.string() : real.string();
}

std::string HardLinkNotice(const std::string& path) {
  return "Die Datei „" + path +
         "“ hat weitere Namen (harte Verknüpfungen) und wird nicht ersetzt, denn die anderen Namen behielten den "
         "alten Inhalt.";
}

namespace {

// The descriptor of this process that a path names by itself (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N ...), -1 for any other path.
int DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                  "/proc/" + std::to_string(::getpid()) + "/fd/"};
  for (const std::string& prefix : prefixes) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = path.substr(prefix.size());
    // At most nine digits, so that stoi cannot overflow an int. Something like "/dev/fd/1/x" is no
    // descriptor.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(number);
  }
  return -1;
}

// The open descriptor of this process that `target` names, itself or through links; -1 for none.
int DescriptorThrough(const std::string& target) {
  std::string file = target;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    std::error_code ec;
    const std::string plain = std::filesystem::absolute(file, ec).lexically_normal().string();
    // Tested before each link is followed, because /dev/stdout and the entries under /proc are
    // links themselves: following them would lead to the file behind the descriptor and lose the
    // descriptor.
    if (const int fd = DescriptorNamed(ec ? file : plain); fd >= 0) {
      struct stat st {};
      return ::fstat(fd, &st) == 0 ? fd : -1;
    }
    const std::optional<std::string> next = LinkTarget(file);
    if (!next) return -1;
    file = *next;
  }
  return -1;
}

// A folder cannot take a file's content, and a disk written as a file would lose everything on it.
void RefuseFolderOrDisk(const struct stat& st, const std::string& target) {
  if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) ThrowAbout(kAccessDenied, target);
}

}  // namespace

Replacement ReplacementFor(const std::string& target) {
  if (target.empty()) throw IoError(kFileNotFound);
  // Descriptors come first, so that output redirected to a regular file is written through the
  // open descriptor instead of the file being replaced under it.
  if (const int fd = DescriptorThrough(target); fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowErrno(errno, target);
    RefuseFolderOrDisk(st, target);
    return {.path = target, .in_place = true, .descriptor = fd};
  }
  const std::string path = RealPath(target);
  if (WriteProtected(path)) ThrowAbout(kAccessDenied, target);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {.path = path};
  RefuseFolderOrDisk(st, target);
  if (!S_ISREG(st.st_mode)) return {.path = path, .in_place = true};
  // Checked only for regular files, since only those are renamed over.
  if (st.st_nlink > 1) throw IoError(kAccessDenied, HardLinkNotice(path)).About(target);
  return {.path = path};
}

std::string ReplacementTarget(const std::string& target) {
  const Replacement replacement = ReplacementFor(target);
  // This writer can only rename: a file that must be written into directly is refused.
  if (replacement.in_place) ThrowAbout(kAccessDenied, target);
  return replacement.path;
}

std::unique_ptr<RecordFile> OpenInPlace(const Replacement& replacement, std::size_t record_size) {
  BeforeWriteAccess(replacement.path);
  // The copy gets a number of 3 or more, clear of the standard streams, and closing it leaves the
  // program's own descriptor open. Both share one file position, so the writing continues where
  // earlier output stopped. O_NOCTTY keeps a terminal opened by path from becoming the controlling
  // one.
  const int fd = replacement.descriptor >= 0
                     ? ::fcntl(replacement.descriptor, F_DUPFD_CLOEXEC, 3)
                     : ::open(replacement.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, replacement.path);
  // Only a file of another kind is written into: one put there meanwhile is not.
  struct stat st {};
  // A regular file is accepted only through a descriptor, as with redirected output; opened by
  // path it must be replaced instead.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode) ||
      (replacement.descriptor < 0 && S_ISREG(st.st_mode))) {
    ::close(fd);
    ThrowAbout(kAccessDenied, replacement.path);
  }
  return std::make_unique<RecordFile>(fd, replacement.path, record_size);
}

int HoldTemp(const std::string& temp) {
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The lock lasts as long as this open descriptor. LOCK_NB returns at once when someone else
  // holds the file, instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void RemoveLeftoverTemps(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempMarker;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // The six characters of mkostemp (the spare, the lock, the journal and the claim have
    // names of other lengths).
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      found.push_back(folder + "/" + name);
    }
  }
  ::closedir(dir);
  for (const std::string& path : found) {
    // O_NOFOLLOW refuses a link of that name, and O_NONBLOCK keeps a FIFO from stalling the open.
    // The names were collected first, so the folder is not changed while it is being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    // Held by a writer that still runs: its lock refuses ours.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      BeforeFileChange();
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

std::string CreateTempBeside(const std::string& target) {
  if (target.empty()) throw IoError(kFileNotFound);
  BeforeFileChange();
  // mkostemp replaces the six X in place and creates the file exclusively, so the name stays
  // reserved after the descriptor is closed.
  std::string temp = target + kTempMarker + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, target);
  ::close(fd);
  return temp;
}

std::string SpareOf(const std::string& target) { return target + kTempMarker + "spare"; }

namespace {

// The target's spare under a new temporary name; empty when there is none to reuse.
std::string TakeSpare(const std::string& target) {
  const std::string spare = SpareOf(target);
  struct stat st {};
  if (::lstat(spare.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
    return {};
  }
  // The fresh empty file only reserves a unique name; the rename then puts the spare in its place.
  const std::string temp = CreateTempBeside(target);
  struct stat taken {};
  BeforeFileChange();
  // The same device and inode as before the rename prove that the file taken is the one examined
  // above.
  if (::rename(spare.c_str(), temp.c_str()) != 0 || ::lstat(temp.c_str(), &taken) != 0 ||
      taken.st_dev != st.st_dev || taken.st_ino != st.st_ino) {
    ::unlink(temp.c_str());  // the spare was replaced meanwhile: a new file is written instead
    return {};
  }
  return temp;
}

}  // namespace

std::string WriteTempBeside(const std::string& target, std::size_t record_size,
                            const std::function<void(RecordFile&)>& fill, bool flush, bool reuse_spare) {
  std::string temp = reuse_spare ? TakeSpare(target) : std::string();
  const bool reused = !temp.empty();
  if (!reused) temp = CreateTempBeside(target);
  try {
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
    } else {
      // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives a
      // new file mode 0644.
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    if (::chmod(temp.c_str(), mode) != 0) ThrowErrno(errno);
    RecordFile file(temp, record_size, RecordFile::Mode::Update);
    fill(file);
    if (reused) {
      // None of the spare's old bytes may stay: a content with a gap is written into a new
      // file instead, where a gap reads as zeros.
      if (!file.wrote_from_start()) {
        file.Close();
        ::unlink(temp.c_str());
        return WriteTempBeside(target, record_size, fill, flush, false);
      }
      // If the spare held 1000 bytes and the new content has 600, the last 400 old bytes are cut
      // off.
      file.Truncate(file.written_end());
    }
    // A caller that passes `flush` as false has to flush the file before renaming it, or a crash
    // could leave the name with incomplete content.
    if (flush) file.Sync();
    file.Close();
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  return temp;
}

void ReplaceFile(const std::string& target, std::size_t record_size, const std::function<void(RecordFile&)>& fill) {
  const Replacement replacement = ReplacementFor(target);
  if (replacement.in_place) {
    // Nothing can be rolled back here: what `fill` sent before a failure has already reached the
    // target.
    const std::unique_ptr<RecordFile> direct = OpenInPlace(replacement, record_size);
    fill(*direct);
    direct->Sync();
    direct->Close();
    return;
  }
  const std::string& file = replacement.path;
  const std::string temp = WriteTempBeside(file, record_size, fill);
  try {
    // The content was flushed by WriteTempBeside, so the name never moves to data that is not yet
    // on the disk. The folder sync afterwards makes the new name itself last.
    RenameFile(temp, file);
    SyncFolderOf(file);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace musik
