// RecordFile: a file of fixed-size records, opened for one operation; every call is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace musik {

class RecordFile {
 public:
  enum class Mode {
    Read,          // existing file, read only
    Update,        // existing file, read and write
    OpenOrCreate,  // read and write; a missing file is created empty
    Create,        // a new empty file, replacing an old one
  };

  RecordFile(const std::string& path, std::size_t record_size, Mode mode);
  // Writes into the open descriptor `fd` (taken over) in order, from where it stands, as into a
  // pipe, a terminal or a device: for a file written into directly, not replaced. `name` is
  // the file that errors name.
  RecordFile(int fd, const std::string& name, std::size_t record_size);
  ~RecordFile();  // closes without reporting; call Close() to have the close checked
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Reads record n into out (one record). A record that is not wholly in the file, or a
  // negative n, is "Lesen nach Dateiende (EOF)".
  void Read(int64_t n, std::span<uint8_t> out) const;
  // Reads up to `count` whole records starting at record `first` into buf (which holds at
  // least count records) and returns how many whole records were there.
  std::size_t ReadBlock(int64_t first, std::size_t count, std::span<uint8_t> buf) const;
  // Writes record n (n may be the record just past the end, which extends the file).
  void Write(int64_t n, std::span<const uint8_t> record);
  // Writes `count` consecutive records starting at record `first`.
  void WriteBlock(int64_t first, std::size_t count, std::span<const uint8_t> records);

  int64_t RecordCount() const;
  std::size_t record_size() const { return record_size_; }
  // The end of the bytes written through this object, and whether they cover the file from
  // its first byte without a gap (every write began at or before the end of the earlier ones).
  int64_t written_end() const { return written_end_; }
  bool wrote_from_start() const { return !gaps_; }
  // Shortens or lengthens the file to `bytes` bytes.
  void Truncate(int64_t bytes);
  void Sync();
  // Starts writing what has been written so far to the disk and returns at once, so that a
  // later Sync() has less to wait for.
  void StartWriteOut();
  void Close();

 private:
  std::string path_;
  std::size_t record_size_;
  int fd_ = -1;
  int64_t written_end_ = 0;
  bool gaps_ = false;
  bool stream_ = false;  // written in order with write(), never sought
};

// Room for the blocks of a file read and written at any offset. The kernel copies between the
// page cache and a buffer several times slower on some processors (a string copy between
// addresses a few bytes apart modulo the page size, as malloc's large blocks give against a
// block at a page boundary of the file), so the room is placed half a page away from the
// position in its page of the block's first byte.
class BlockBuffer {
 public:
  // `bytes` of room for the block that starts at byte `file_offset` of its file; the room of
  // an earlier call is given again, its bytes not kept.
  std::span<uint8_t> For(int64_t file_offset, std::size_t bytes);

 private:
  std::vector<uint8_t> storage_;
};

// Called by the file layer before every change of a file (a write, truncation, link, rename
// or erase), before every write call and before a file is opened for writing or truncated. In
// the program they do nothing; the test build links stronger definitions
// (tests/support/file_faults.cpp) for the hooks below.
void BeforeFileChange();
void BeforeWriteCall();
void BeforeWriteAccess(const std::string& path);

// Test hooks, defined only in the test build.
// Fault injection: the write call number `after` from now on (1 = the next one) fails with the
// I/O error `code`; 0 switches it off.
void InjectWriteFault(int after, int code);
// Crash simulation: the file change number `k` from now on (1 = the next one) ends the process
// at once with _exit(kCrashExitCode) before it happens, so that no clean-up code runs; 0
// switches it off.
inline constexpr int kCrashExitCode = 86;
void SetCrashPoint(int k);
// Write protection as the system applies it to every user but root: while on, opening a
// write-protected file (WriteProtected) for writing or truncating it is "Dateizugriff
// verweigert", so that tests run as root see what a user sees.
void EnforceWriteProtection(bool on);

// Called before each open of a database's lock file (for writing, or for reading only); returns
// the errno value that the open is to fail with instead, 0 for none. In the program it returns
// 0; the test build links a stronger definition.
int OpenFault(const std::string& path, bool writing);
// Test hook, defined only in the test build: opens of `path` for writing fail with
// `write_error`, opens for reading with `read_error` (0: that open is not failed); an empty
// path switches it off.
void InjectOpenFault(const std::string& path, int write_error, int read_error);

bool FileExists(const std::string& path);
void EraseFile(const std::string& path);
void RenameFile(const std::string& from, const std::string& to);
// Shortens the file to `size` bytes.
void TruncateFile(const std::string& path, int64_t size);
// Makes the folder entry of a changed, created, renamed or erased file durable. Best effort:
// some file systems refuse to sync a folder.
void SyncFolderOf(const std::string& path);

// Temporary files of this program beside a file: the file's name followed by ".~" and six
// characters. A leftover one (a crash) is removed when its database is opened.
inline constexpr char kTempMarker[] = ".~";
// Creates a new empty temporary file beside `target` and returns its path.
std::string CreateTempBeside(const std::string& target);

// A file the user may not write: its mode grants the user no write permission, by the bits
// of the owner, the group or the others, whichever the user falls under. Root, whom the system
// lets write anything, is refused a file whose mode grants nobody write permission (as "rm"
// asks before erasing it), so the program behaves alike for every user.
bool WriteProtected(const std::string& path);

// The file a path names, by an absolute path without links: symbolic links to the file are
// followed (also to a file not yet there), and its folder is named by its own real path. Every
// name of a file, relative or through links, gives the same path, which stays right after the
// working directory changes.
std::string RealPath(const std::string& path);

// The notice when a file with other hard names would be written anew under a new name.
std::string HardLinkNotice(const std::string& path);

// The file that writing `target` anew must replace (RealPath): a symbolic link is followed to
// the file it names, so that the link stays a link and its target gets the new content. When
// that file exists and is write-protected (WriteProtected), "Dateizugriff verweigert"; when it
// has other hard names (hard links), which the rename would leave with the old content, the
// error with HardLinkNotice; both before anything is written. Every file written under a
// temporary name and renamed over its target goes through here first.
//
// A target that exists and is not a regular file (a device, a FIFO, a socket, the terminal, or
// an open descriptor of this program named as /dev/stdout, /dev/fd/N or /proc/self/fd/N) is
// never renamed over: ReplacementTarget refuses it ("Dateizugriff verweigert"), and the writers
// that can write into it directly take ReplacementFor instead. A folder and a block device
// (a disk) are refused by both.
std::string ReplacementTarget(const std::string& target);

// Where a file written anew goes: the regular file (or none yet) that is replaced, or a file
// that is written into directly.
struct Replacement {
  std::string path;      // ReplacementTarget's file, or the file written into
  bool in_place = false;  // written into directly, never renamed over
  int descriptor = -1;   // in place: the open descriptor of this program that the target names
};
Replacement ReplacementFor(const std::string& target);
// Opens a file written into directly (Replacement::in_place) for writing in order: a copy of
// the descriptor it names, or the file itself, neither created nor truncated.
std::unique_ptr<RecordFile> OpenInPlace(const Replacement& replacement, std::size_t record_size);

// Removes the temporary files that earlier runs left beside `target` ("<name>.~XXXXXX", a
// writer killed before it renamed its file over the target), except those that a running
// writer still holds (HoldTemp). Best effort: what cannot be removed stays.
void RemoveLeftoverTemps(const std::string& target);
// Holds the temporary file `temp` while it is written, so that RemoveLeftoverTemps of another
// run leaves it alone; returns the descriptor that holds it (-1 when it cannot be held), which
// the writer closes when the file is renamed or removed.
int HoldTemp(const std::string& temp);

// The spare of a file that is written anew again and again (the index, on every new card and
// deletion): the file's replaced old content, kept under this name while the program holds
// the database open, and overwritten with the next new content instead of a new file. The
// disk writes blocks it has already allocated in about half the time, and no old blocks are
// freed on the command's path. It goes when the database is closed, or as a leftover.
std::string SpareOf(const std::string& target);

// Writes the new content of `target` with `fill` into a new temporary file beside it (with the
// target's permissions), flushed to disk unless the caller flushes it later (`flush` false),
// and returns its path; on failure it is removed. With `reuse_spare` the temporary file is the
// target's spare (SpareOf) where there is one that this user's program left, cut to the new
// content; a link, a file with other names or another user's file of that name is not used.
std::string WriteTempBeside(const std::string& target, std::size_t record_size,
                            const std::function<void(RecordFile&)>& fill, bool flush = true,
                            bool reuse_spare = false);

// Writes the file `target` anew: `fill` writes the new content into a temporary record
// file beside the target (ReplacementTarget), which is flushed to disk and then renamed over it. The
// old file stays intact until the new one is complete; on failure the temporary file is
// removed and the error is rethrown. A target to be written into directly (ReplacementFor: a
// device, a FIFO, the terminal) gets the content in order, where `fill` writes it.
void ReplaceFile(const std::string& target, std::size_t record_size, const std::function<void(RecordFile&)>& fill);

}  // namespace musik
