// Settling a database: the journal an interrupted change left is checked against the
// database and undone, a claim on its files settled, the leftovers beside it removed.
#include <dirent.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "store/io_error.h"
#include "store/journal_codec.h"
#include "store/journal_files.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {
namespace {

using journal::EraseIfThere;
using journal::FolderOf;
using journal::NameOf;
using journal::StatOf;

// Removes "<name>.~XXXXXX" files beside `path`: temporary files and second names left by a
// change that a crash stopped before or after its journal; and the spare of a program that
// ended without closing the database.
void RemoveLeftoversBeside(const std::string& path) {
  const std::string prefix = NameOf(path) + kTempMarker;
  const std::string folder = FolderOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : found) EraseIfThere(folder + "/" + name);
  EraseIfThere(SpareOf(path));
}

// What the notes of a journal of one database may name: a change of it writes only its four
// files (record by record, within the records a LongInt can number), the copies of the old
// .IDX and .TAG a repair keeps, the safety copy in the working folder (written anew or
// erased), and the temporary files and second names beside these. A journal naming anything
// else, or an offset no change of it can have, is not this database's: undoing it would write
// into files that are not the database's or cut them back.
class JournalScope {
 public:
  explicit JournalScope(const CardDatabase& real) : real_(real) {
    const CardDatabase safety = RealFiles(SafetyCopyFiles());
    whole_ = {real.idx + ".bak", real.tag + ".bak", safety.mus, safety.idx, safety.tag, safety.dat};
  }

  bool Allows(const StoreChange::Undo& u) const {
    using Kind = StoreChange::Undo::Kind;
    switch (u.kind) {
      case Kind::kTruncate: {
        const std::optional<std::size_t> size = RecordSizeOf(u.path);
        return size && u.value >= 0 && u.value <= MostBytes(*size);
      }
      case Kind::kRestoreBytes: {
        const std::optional<std::size_t> size = RecordSizeOf(u.path);
        const auto length = static_cast<int64_t>(u.bytes.size());
        if (!size || u.value < 0 || u.value % static_cast<int64_t>(*size) != 0 || length > MostBytes(*size) ||
            u.value > MostBytes(*size) - length) {
          return false;
        }
        // A change overwrites only bytes the file holds, and the file is never shorter than
        // before the change until its undo: old bytes past its end are no undo of it. (A file
        // that is gone is left alone by the undo.)
        const auto st = StatOf(u.path);
        return !st || u.value + length <= static_cast<int64_t>(st->st_size);
      }
      case Kind::kErase:
        return IsFile(u.path) || IsBeside(u.path);
      case Kind::kRestoreFile:
        return IsFile(u.path) && SecondNameOf(u.backup) == u.path;
    }
    return false;
  }

 private:
  // The bytes of a file of 2^31 records, the most a LongInt record number reaches.
  static int64_t MostBytes(std::size_t record_size) { return (int64_t{1} << 31) * static_cast<int64_t>(record_size); }

  // The record size of one of the four files; nothing for any other path.
  std::optional<std::size_t> RecordSizeOf(const std::string& path) const {
    if (IsCardFile(path)) return CardRecord::kSize;
    if (path == real_.idx) return IndexEntry::kSize;
    if (path == real_.tag) return kLastIndexSize;
    if (path == real_.dat) return TrackListRecord::kSize;
    return std::nullopt;
  }
  // The .MUS, also under the name that differs from it in the case of its extension only
  // ("x.mus" and "x.MUS" share their index, and so their journal).
  bool IsCardFile(const std::string& path) const {
    if (path == real_.mus) return true;
    if (path.size() < 3 || real_.idx.size() < 3) return false;
    const std::string_view base(path.data(), path.size() - 3);
    const std::string_view ext(path.data() + path.size() - 3, 3);
    const bool mus = std::equal(ext.begin(), ext.end(), "mus", [](char a, char b) { return (a | 0x20) == b; });
    return mus && base == std::string_view(real_.idx).substr(0, real_.idx.size() - 3);
  }
  bool IsFile(const std::string& path) const {
    return RecordSizeOf(path).has_value() || std::find(whole_.begin(), whole_.end(), path) != whole_.end();
  }
  // "<file>.~XXXXXX" or "<file>.~spare": the file a temporary or second name belongs to.
  static std::string SecondNameOf(const std::string& path) {
    const std::size_t marker = path.rfind(kTempMarker);
    if (marker == std::string::npos || path.find('/', marker) != std::string::npos) return {};
    const std::size_t rest = path.size() - marker - 2;
    const std::string owner = path.substr(0, marker);
    if (rest == 6 || path == SpareOf(owner)) return owner;
    return {};
  }
  bool IsBeside(const std::string& path) const {
    const std::string owner = SecondNameOf(path);
    return !owner.empty() && IsFile(owner);
  }

  CardDatabase real_;
  std::vector<std::string> whole_;  // files only written anew or erased
};

// The notes of the database's journal, when it has one. DamagedJournal when it cannot be read
// back, since a journal under its name was complete when it got the name, and when a note
// names what no change of this database writes (a journal copied with the database into
// another folder names the old one).
std::optional<std::vector<StoreChange::Undo>> ReadJournal(const CardDatabase& db) {
  const std::string journal = JournalPath(db);
  const auto st = StatOf(journal);
  if (!st) return std::nullopt;
  auto notes = journal::DecodeJournal(journal::ReadRange(journal, 0, static_cast<std::size_t>(st->st_size)));
  if (!notes) throw DamagedJournal(journal, db.mus);
  const JournalScope scope(RealFiles(db));
  for (const StoreChange::Undo& u : *notes) {
    if (!scope.Allows(u)) throw DamagedJournal(journal, db.mus, true);
  }
  return notes;
}

// Whether two paths name one file: the same file where both exist, else the same name in the
// same folder, however the paths are spelled.
bool SameFile(const std::string& a, const std::string& b) {
  const auto same = [](const std::optional<struct stat>& x, const std::optional<struct stat>& y) {
    return x && y && x->st_dev == y->st_dev && x->st_ino == y->st_ino;
  };
  const auto sa = StatOf(a);
  const auto sb = StatOf(b);
  if (sa && sb) return same(sa, sb);
  return NameOf(a) == NameOf(b) && same(StatOf(FolderOf(a)), StatOf(FolderOf(b)));
}

// Whether the journal of `owner` holds notes on the files of `set`: a change of `owner` that
// claimed them, or its undo, was stopped dead and is still to be undone, since the change
// that writes them holds the set's lock, as does the caller. A damaged journal of `owner` is
// DamagedJournal: the claimed files cannot be settled either.
bool JournalHoldsClaim(const CardDatabase& owner, const CardDatabase& set) {
  const auto notes = ReadJournal(owner);
  if (!notes) return false;
  const std::array<const std::string*, 4> files = {&set.mus, &set.idx, &set.tag, &set.dat};
  return std::any_of(notes->begin(), notes->end(), [&](const StoreChange::Undo& u) {
    return std::any_of(files.begin(), files.end(), [&](const std::string* file) { return SameFile(u.path, *file); });
  });
}

// Settles the database that claims the files of `db`, if a change of it was stopped dead, and
// erases the claim.
void SettleClaimOn(const CardDatabase& db) {
  const std::string claim = journal::ClaimPath(db);
  const auto st = StatOf(claim);
  if (!st) return;
  const auto owner = journal::ReadClaim(claim, static_cast<std::size_t>(st->st_size));
  if (owner && owner->idx != db.idx && JournalHoldsClaim(*owner, db)) {
    try {
      const DatabaseLock settled(*owner);  // undoes its journal
    } catch (const DatabaseBusy&) {
      // The copy of the program that holds it settled it when it took the lock, unless it is
      // doing so just now.
      if (JournalHoldsClaim(*owner, db)) throw;
    }
  }
  EraseIfThere(claim);
  SyncFolderOf(claim);
}

}  // namespace

std::string JournalPath(const CardDatabase& db) { return RealPath(db.idx) + kTempMarker + "journal"; }

DamagedJournal::DamagedJournal(const std::string& journal, const std::string& mus, bool foreign)
    : std::runtime_error("Das \u00c4nderungsprotokoll \u201e" + journal +
                         (foreign ? "\u201c geh\u00f6rt nicht zu dieser Datenbank."
                                  : "\u201c ist besch\u00e4digt.") +
                         " Die Datenbank wird nicht ge\u00f6ffnet, damit keine Karte verloren geht. Mit "
                         "\u201emusik repair --protokoll-beiseite " +
                         mus +
                         "\u201c l\u00e4sst sich die Datenbank ohne das Protokoll \u00f6ffnen; eine Kopie bleibt "
                         "erhalten."),
      foreign_(foreign) {}

void UndoInterruptedChange(const CardDatabase& db) {
  const auto notes = ReadJournal(db);
  if (!notes) return;
  journal::UndoAll(*notes);
  const std::string journal = JournalPath(db);
  EraseFile(journal);
  SyncFolderOf(journal);
}

void CheckJournal(const CardDatabase& db) { ReadJournal(db); }

void SettleDatabase(const CardDatabase& db) {
  SettleClaimOn(db);
  UndoInterruptedChange(db);
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) RemoveLeftoversBeside(*path);
  // The repair's copies of the old index and LastIndex are written anew beside them, too.
  for (const std::string* path : {&db.idx, &db.tag}) RemoveLeftoversBeside(*path + ".bak");
}

std::string PendingChange(const CardDatabase& db) {
  for (const std::string& path : {JournalPath(db), journal::ClaimPath(RealFiles(db))}) {
    if (StatOf(path)) return path;
  }
  return {};
}

void SettleForReading(const CardDatabase& db) {
  try {
    const DatabaseLock settled(db);
  } catch (const DatabaseBusy&) {
    // The copy of the program that holds it settled it when it took the lock.
  }
}

CardDatabase SafetyCopyFiles() {
  const auto here = [](const char* name) { return std::filesystem::absolute(name).string(); };
  return {here(kSafetyCardFile), here(kSafetyIndexFile), here(kSafetyTagFile), here(kSafetyTracksFile)};
}

}  // namespace musik
