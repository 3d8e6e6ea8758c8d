#include "store/store_change.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <thread>
#include <utility>

#include "store/io_error.h"
#include "store/journal_codec.h"
#include "store/journal_files.h"
#include "store/record_file.h"

namespace musik {
namespace {

using journal::ClaimPath;
using journal::EncodeJournal;
using journal::FlushFiles;
using journal::ReadRange;
using journal::StatOf;
using journal::SyncFolders;
using journal::UndoAll;
using journal::EncodeClaim;
using journal::WriteRange;
using journal::WriteSealed;

// Removes the second names of the old files once the change is done. Each name goes at once,
// but the old file behind it, then held only by an open descriptor, is freed by a thread of
// its own: freeing the blocks and cached pages of a large old index would hold up the command
// for milliseconds. A name that a crash leaves behind is removed on the next open.
void LetGoOf(const std::vector<std::string>& second_names) {
  std::vector<int> held;
  for (const std::string& name : second_names) {
    if (name.empty()) continue;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ::unlink(name.c_str());
    if (fd >= 0) held.push_back(fd);
  }
  if (held.empty()) return;
  try {
    std::thread([held] {
      for (const int fd : held) ::close(fd);
    }).detach();
  } catch (...) {
    for (const int fd : held) ::close(fd);  // no thread to be had: freed here
  }
}

// A second name for an existing file, so that it survives being replaced or erased: a hard
// link beside it, or a flushed copy where the file system has no hard links.
std::string SecondNameOf(const std::string& path) {
  const std::string name = CreateTempBeside(path);
  BeforeFileChange();
  ::unlink(name.c_str());
  BeforeFileChange();
  if (::link(path.c_str(), name.c_str()) == 0) return name;
  const int err = errno;
  if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != EMLINK && err != ENOSYS) ThrowErrno(err);
  try {
    const auto st = StatOf(path);
    if (!st) throw IoError(kFileNotFound);
    WriteRange(name, 0, ReadRange(path, 0, static_cast<std::size_t>(st->st_size)), true);
    if (::chmod(name.c_str(), st->st_mode & 07777) != 0) ThrowErrno(errno);
  } catch (...) {
    ::unlink(name.c_str());
    throw;
  }
  return name;
}

// The claims, then the journal with the second names its notes need (see WriteSealed).
void WriteJournal(const std::string& path, const std::vector<StoreChange::Undo>& notes, const CardDatabase& db,
                  const std::vector<CardDatabase>& claimed) {
  std::vector<journal::Sealed> files;
  for (const CardDatabase& other : claimed) files.push_back({.path = ClaimPath(other), .bytes = EncodeClaim(db)});
  std::vector<std::string> named;
  for (const StoreChange::Undo& u : notes) {
    if (u.kind == StoreChange::Undo::Kind::kRestoreFile) named.push_back(u.backup);
  }
  files.push_back({.path = path, .bytes = EncodeJournal(notes), .named = std::move(named)});
  WriteSealed(std::move(files));
}

}  // namespace

// ---- StoreChange ----

StoreChange::StoreChange(const CardDatabase& db) : given_(db), db_(RealFiles(db)) {
  if (db_.idx.empty()) throw IoError(kFileNotFound);
  UndoInterruptedChange(db_);
}

std::string StoreChange::Real(const std::string& path) const {
  // The database's own files are resolved once, in the constructor.
  for (const std::string* file : {&db_.mus, &db_.idx, &db_.tag, &db_.dat}) {
    if (path == *file) return path;
  }
  return RealPath(path);
}

StoreChange::~StoreChange() {
  if (committed_) return;
  for (const Step& s : steps_) {
    if (!s.temp.empty()) ::unlink(s.temp.c_str());
  }
}

void StoreChange::WriteRecord(const std::string& path, std::size_t record_size, int64_t n,
                              std::span<const uint8_t> bytes, bool create) {
  if (n < 0 || path.empty()) throw IoError(n < 0 ? kReadPastEof : kFileNotFound);
  steps_.push_back({.kind = Step::Kind::kWrite,
                    .path = Real(path),
                    .offset = n * static_cast<int64_t>(record_size),
                    .bytes = std::vector<uint8_t>(bytes.begin(), bytes.end()),
                    .create = create});
}

void StoreChange::WriteCard(int64_t n, const CardRecord& card, bool create) {
  std::array<uint8_t, CardRecord::kSize> buf{};
  EncodeCard(card, buf);
  WriteRecord(db_.mus, buf.size(), n, buf, create);
}

void StoreChange::WriteTrackList(int64_t n, const TrackListRecord& list, bool create) {
  std::array<uint8_t, TrackListRecord::kSize> buf{};
  EncodeTrackList(list, buf);
  WriteRecord(db_.dat, buf.size(), n, buf, create);
}

void StoreChange::WriteLastIndex(int32_t last_index, bool create) {
  std::array<uint8_t, kLastIndexSize> buf{};
  PutInt32(buf.data(), last_index);
  WriteRecord(db_.tag, buf.size(), 0, buf, create);
}

void StoreChange::ReplaceFile(const std::string& path, std::size_t record_size,
                              const std::function<void(RecordFile&)>& fill, bool keep_spare) {
  // A link stays a link: its target is the file replaced, beside which the new content lies.
  // The content is flushed with the journal at Commit(), in one go with it.
  const std::string file = ReplacementTarget(path);
  const bool spare = keep_spare && HeldByThisProgram(db_);
  const std::string temp = WriteTempBeside(file, record_size, fill, false, spare);
  journal::StartWriteOut(temp);
  steps_.push_back({.kind = Step::Kind::kReplace, .path = file, .temp = temp, .spare = spare});
}

void StoreChange::RemoveFile(const std::string& path) {
  steps_.push_back({.kind = Step::Kind::kRemove, .path = Real(path)});
}

void StoreChange::Claim(const CardDatabase& other) { claimed_.push_back(RealFiles(other)); }

void StoreChange::RecreateMissing(const std::string& path) { recreated_.push_back(RealPath(path)); }

void StoreChange::RefuseCreatingInOldDatabase() const {
  if (IsNewDatabase(db_)) return;
  const std::array<std::pair<const std::string*, const std::string*>, 4> files = {
      {{&db_.mus, &given_.mus}, {&db_.idx, &given_.idx}, {&db_.tag, &given_.tag}, {&db_.dat, &given_.dat}}};
  for (const auto& file : files) {
    const std::string& real = *file.first;
    if (StatOf(real) || std::find(recreated_.begin(), recreated_.end(), real) != recreated_.end()) continue;
    const bool created = std::any_of(steps_.begin(), steps_.end(), [&](const Step& s) {
      return s.path == real && (s.kind == Step::Kind::kReplace || (s.kind == Step::Kind::kWrite && s.create));
    });
    if (created) ThrowAbout(kFileNotFound, *file.second);
  }
}

void StoreChange::Commit() {
  RefuseCreatingInOldDatabase();
  const std::string journal = db_.idx + kTempMarker + "journal";  // JournalPath of the real files
  // 1. The undo notes, taken before anything is changed.
  std::vector<std::string> second_names;
  std::vector<std::string> spares;  // for each second name, the spare it becomes, or empty
  try {
    for (const Step& s : steps_) {
      const auto st = StatOf(s.path);
      switch (s.kind) {
        case Step::Kind::kWrite:
          if (!st) {
            if (!s.create) throw IoError(kFileNotFound);
            undo_.push_back({.kind = Undo::Kind::kErase, .path = s.path});
            break;
          }
          // A write inside the old length needs no truncation to undo it.
          if (s.offset + static_cast<int64_t>(s.bytes.size()) > st->st_size) {
            undo_.push_back({.kind = Undo::Kind::kTruncate, .path = s.path, .value = st->st_size});
          }
          if (s.offset < st->st_size) {
            const auto length = std::min<int64_t>(static_cast<int64_t>(s.bytes.size()), st->st_size - s.offset);
            undo_.push_back({.kind = Undo::Kind::kRestoreBytes,
                             .path = s.path,
                             .value = s.offset,
                             .bytes = ReadRange(s.path, s.offset, static_cast<std::size_t>(length))});
          }
          break;
        case Step::Kind::kReplace:
        case Step::Kind::kRemove:
          if (!st) {
            if (s.kind == Step::Kind::kRemove) throw IoError(kFileNotFound);
            undo_.push_back({.kind = Undo::Kind::kErase, .path = s.path});
          } else {
            second_names.push_back(SecondNameOf(s.path));
            spares.push_back(s.spare ? SpareOf(s.path) : std::string());
            undo_.push_back({.kind = Undo::Kind::kRestoreFile, .path = s.path, .backup = second_names.back()});
          }
          if (!s.temp.empty()) undo_.push_back({.kind = Undo::Kind::kErase, .path = s.temp});
          break;
      }
    }
    // The claims stay until the journal is gone: an undo stopped dead is undone again, and
    // until then no other change may write the claimed files.
    WriteJournal(journal, undo_, db_, claimed_);
  } catch (...) {
    // Nothing of the database has changed yet.
    for (const std::string& name : second_names) ::unlink(name.c_str());
    ::unlink(journal.c_str());
    for (const CardDatabase& other : claimed_) ::unlink(ClaimPath(other).c_str());
    undo_.clear();
    throw;
  }
  // 2. and 3. The steps, then the journal erased: the change is done.
  try {
    Carry();
    EraseFile(journal);
    SyncFolderOf(journal);
  } catch (...) {
    try {
      UndoAll(undo_);
      EraseFile(journal);
      SyncFolderOf(journal);
      for (const CardDatabase& other : claimed_) ::unlink(ClaimPath(other).c_str());
    } catch (...) {
      // The journal stays; the next open or change of the database undoes the rest.
    }
    throw;
  }
  committed_ = true;
  // Done: a claim that a crash leaves from here on names a journal that no longer holds it.
  for (const CardDatabase& other : claimed_) {
    BeforeFileChange();
    ::unlink(ClaimPath(other).c_str());
  }
  // A replaced file kept as a spare keeps its blocks; one a crash leaves under its second name
  // is removed on the next open.
  for (std::size_t i = 0; i < second_names.size(); ++i) {
    if (!spares[i].empty() && ::rename(second_names[i].c_str(), spares[i].c_str()) == 0) second_names[i].clear();
  }
  LetGoOf(second_names);
}

void StoreChange::Carry() {
  // The steps, then one flush of every file written and of every folder whose names changed
  // (a file created, renamed over or erased): all before the journal goes, which is all that
  // matters, since until then a crash undoes the change.
  std::set<std::string> written;
  std::vector<std::string> renamed;  // created, renamed over or erased
  for (const Step& s : steps_) {
    switch (s.kind) {
      case Step::Kind::kWrite:
        if (s.create && !FileExists(s.path)) renamed.push_back(s.path);
        WriteRange(s.path, s.offset, s.bytes, s.create, false);
        written.insert(s.path);
        break;
      case Step::Kind::kReplace:
        RenameFile(s.temp, s.path);
        renamed.push_back(s.path);
        written.insert(s.path);  // the new content, whose writing out began when it was staged
        break;
      case Step::Kind::kRemove:
        EraseFile(s.path);
        renamed.push_back(s.path);
        break;
    }
  }
  FlushFiles(written);
  SyncFolders(renamed);
}

}  // namespace musik
