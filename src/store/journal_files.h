// The plain file steps that a change (StoreChange) and the settling of its journal share.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "store/store_change.h"

namespace musik::journal {

// The file's status; nothing when it does not exist.
std::optional<struct stat> StatOf(const std::string& path);

// The bytes of the file from `offset` on, up to `length`; fewer where the file ends first.
std::vector<uint8_t> BytesAt(const std::string& path, int64_t offset, std::size_t length);
// The same, all `length` bytes or "Lesen nach Dateiende (EOF)".
std::vector<uint8_t> ReadRange(const std::string& path, int64_t offset, std::size_t length);
// Writes the bytes at `offset`; with `flush`, also to the disk.
void WriteRange(const std::string& path, int64_t offset, std::span<const uint8_t> bytes, bool create,
                bool flush = true);

std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Flushes the folders of the paths to disk, each once.
void SyncFolders(const std::vector<std::string>& paths);
void SyncFolders(const std::set<std::string>& paths);
// Flushes the files to disk, each once; a missing one is skipped.
void FlushFiles(const std::set<std::string>& paths);
// Starts writing the file's bytes to the disk and returns at once (best effort), so that a
// later flush has less to wait for.
void StartWriteOut(const std::string& path);

void EraseIfThere(const std::string& path);

// A sealed file to write (the journal, a claim): its path, its content, and the second names
// whose folders go to the disk with its name.
struct Sealed {
  std::string path;
  std::vector<uint8_t> bytes;
  std::vector<std::string> named = {};
};
// Writes sealed files so that under its name each is always complete: their contents under
// temporary names, flushed in one go; then each renamed to its name in the order given, its
// folder flushed before the next one gets its name.
void WriteSealed(std::vector<Sealed> files);

// Undoes the notes, last first; the first failure is thrown after all were tried.
void UndoAll(const std::vector<StoreChange::Undo>& notes);

// The claim beside a set of files that a change of another database writes (StoreChange::Claim).
std::string ClaimPath(const CardDatabase& db);
// The content of a claim naming the database `owner`.
std::vector<uint8_t> EncodeClaim(const CardDatabase& owner);
// The database a claim names; nothing when it is damaged or not ours.
std::optional<CardDatabase> ReadClaim(const std::string& path, std::size_t size);

}  // namespace musik::journal
