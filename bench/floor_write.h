// The write floor of a change of several files: the bytes the change must write, written from
// memory into files of the floor's own, and flushed with the fewest flushes that keep a change
// whole across a crash. The benchmarks of saving, deleting and restoring report their time as
// a ratio to it, measured in the same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace musik::bench {

// One file the change writes.
struct FloorStep {
  enum class Kind {
    kRecord,   // a record written in place (at offset 0) or appended at the file's end
    kReplace,  // the whole file written anew beside it and renamed over it
    kRemove,   // the file erased
  } kind;
  std::string name;            // in the floor's folder
  std::vector<uint8_t> bytes;  // kRecord: the record; kReplace: the new content
  bool append = false;         // kRecord: a new record at the end
  bool spare = false;          // kReplace: written into the blocks of the replaced file before it
};

// The floor of one change, in a folder of its own (created, and removed with the object).
// Each Run() is one change with the fewest flushes an undo journal needs:
//   1. the journal (and the claim on a set of other files, where the change has one) written
//      under a temporary name, its bytes flushed together with the writes of every new content
//      started; second names (hard links) of the files to be replaced or erased; the claim then
//      the journal renamed to their names, the folder flushed after each: a journal under its
//      name is complete and its undo notes reach every old file before any step is on the disk;
//   2. the records written, the new contents renamed over their files, the erased files
//      erased, then each file written flushed once and the folder once: every step is on the
//      disk before the journal goes;
//   3. the journal erased and the folder flushed: the change is done and stays so.
// The replaced files' old contents are let go of afterwards, unflushed (a spare keeps its
// blocks for the next change).
class WriteFloor {
 public:
  WriteFloor(const std::string& folder, std::vector<FloorStep> steps, std::size_t journal_bytes, bool claim);
  ~WriteFloor();
  WriteFloor(const WriteFloor&) = delete;
  WriteFloor& operator=(const WriteFloor&) = delete;

  void Run();
  // Puts back the files a Run() erased and erases those it created without a spare, so that
  // the next Run() finds the files as the first did (outside the timing).
  void Reset();
  // The flushes of one Run(): file fsyncs and folder fsyncs.
  int file_flushes() const { return file_flushes_; }
  int folder_flushes() const { return folder_flushes_; }

 private:
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  void FlushFolder();
  std::string folder_;
  std::vector<FloorStep> steps_;
  std::vector<uint8_t> journal_;
  bool claim_;
  int file_flushes_ = 0;
  int folder_flushes_ = 0;
};

// The fsync and sync_file_range calls of this process so far: the binaries that link the write
// floor count them, so that a benchmark reports the flushes of the command it times.
struct FlushCalls {
  int64_t fsyncs = 0;
  int64_t range_syncs = 0;
};
FlushCalls CountedFlushCalls();

}  // namespace musik::bench
