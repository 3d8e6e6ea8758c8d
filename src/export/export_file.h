// ExportFile: a text file written in large blocks under a temporary name beside its target
// and renamed over the target only when it is complete; never a file of a card database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace musik {

class RecordFile;

// True when `target` (a link followed to the file it names) is one of the four files of a card
// database: its name ends in ".MUS", ".IDX", ".TAG" or ".DAT" in any case, and beside it lie
// the files of the other three with the same name before the extension (their extensions in
// any case, as the database may have been named).
bool IsCollectionFile(const std::string& target);

class ExportFile {
 public:
  // Creates the temporary file in the target's folder; a link is followed to the file it names,
  // which is the one replaced. A folder that does not exist or cannot be written, a
  // write-protected target, or a file of a card database (IsCollectionFile, "Dateizugriff
  // verweigert"), fails here, before anything is written. Temporary files that earlier runs
  // left beside the target (a killed export) go first, unless a running export still holds
  // them. A target that is not a regular file (a device, a FIFO, the terminal, an open
  // descriptor such as /dev/stdout) is written into directly instead (ReplacementFor); a
  // folder is "Dateizugriff verweigert".
  explicit ExportFile(const std::string& target);
  // A file that was not committed is removed; the target is left as it was.
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // The buffer the next bytes go to; Flush() writes it out when it is full.
  std::string& buffer() { return buffer_; }
  // Writes the buffer when it holds at least a block, or always with `all`.
  void Flush(bool all = false) {
    if (all || buffer_.size() >= kBlockSize) WriteBuffer();
  }
  // Writes the rest, flushes the file to disk, closes it and renames it over the target.
  void Commit();

  static constexpr std::size_t kBlockSize = 1 << 20;

 private:
  void WriteBuffer();
  void LetGo();
  std::string target_;
  std::string temp_;  // empty for a target written into directly
  int hold_ = -1;     // holds the temporary file against another run's clean-up (HoldTemp)
  std::unique_ptr<RecordFile> file_;
  int64_t written_ = 0;
  std::string buffer_;
};

}  // namespace musik
