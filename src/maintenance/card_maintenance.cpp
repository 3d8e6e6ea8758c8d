#include "maintenance/card_maintenance.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "scan/scan.h"
#include "search/marking.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {
namespace {

// The card at a valid position: its entry, card and track list.
struct StoredCard {
  IndexEntry entry;
  CardRecord card;
  TrackListRecord tracks;
};

StoredCard ReadStoredCard(const CardDatabase& db, int32_t position) {
  StoredCard c;
  c.entry = ReadIndexEntry(db, position);
  c.card = ReadCard(db, c.entry.record_number);
  c.tracks = ReadTrackList(db, c.entry.record_number);
  return c;
}

// Stages a one-card database: the entry (with its record number) at index position 0, the card
// and the track list at record 0, and LastIndex 0. Each file is written anew under a temporary
// name beside it and takes its place when the change is committed.
void StageOneCard(StoreChange& change, const CardDatabase& target, const StoredCard& c) {
  std::array<uint8_t, IndexEntry::kSize> entry{};
  EncodeIndexEntry(c.entry, entry);
  std::array<uint8_t, kLastIndexSize> tag{};
  PutInt32(tag.data(), 0);
  std::array<uint8_t, CardRecord::kSize> card{};
  EncodeCard(c.card, card);
  std::array<uint8_t, TrackListRecord::kSize> tracks{};
  EncodeTrackList(c.tracks, tracks);
  const auto stage = [&change](const std::string& path, std::span<const uint8_t> record) {
    change.ReplaceFile(path, record.size(), [&](RecordFile& file) { file.Write(0, record); });
  };
  stage(target.idx, entry);
  stage(target.tag, tag);
  stage(target.mus, card);
  stage(target.dat, tracks);
}

template <std::size_t N>
std::array<uint8_t, N> ReadRecord0(const std::string& path) {
  std::array<uint8_t, N> buf{};
  RecordFile file(path, N, RecordFile::Mode::Read);
  file.Read(0, buf);
  file.Close();
  return buf;
}

// The notice where the working folder may not be written, so that no safety copy can be
// written or erased there.
std::string SafetyFolderNotice() {
  return "Die Sicherheitskopie kann im Arbeitsordner \u201e" + std::filesystem::current_path().string() +
         "\u201c nicht angelegt werden: Dateizugriff verweigert";
}

// Takes the safety copy's lock for a change of it: where its lock file can be neither created
// nor locked, or the folder allows no writing at all, SafetyFolderNotice.
void LockSafetyCopyForChange(std::optional<DatabaseLock>& lock, const CardDatabase& safety) {
  try {
    lock.emplace(safety);
  } catch (const IoError& e) {
    if (e.code() == kAccessDenied) throw IoError(kAccessDenied, SafetyFolderNotice());
    throw;
  }
  if (!lock->locked()) throw IoError(kAccessDenied, SafetyFolderNotice());
}

}  // namespace

// The safety copy is shared by every database: its lock keeps another copy of the program out
// while it is read or changed, and taking the lock settles it (SettleDatabase): a change of it
// that a crash stopped dead is undone first, whichever database that change was made in, and
// then the temporary files beside the safety files are removed.
bool SafetyCopyPresent() {
  try {
    const DatabaseLock settled(SafetyCopyFiles());
  } catch (const IoError& e) {
    // A folder that may not be written can still be looked into; the restore says what stops it.
    if (e.code() != kAccessDenied) throw;
  }
  return FileExists(kSafetyCardFile);
}

void SettleSafetyFiles() {
  try {
    const DatabaseLock settled(SafetyCopyFiles());
  } catch (const DatabaseBusy&) {
  } catch (const IoError&) {
  } catch (const DamagedJournal&) {
    // The journal of the database that claims the safety copy: its own open reports it.
  }
}

std::optional<int32_t> DeleteCardAt(const CardDatabase& db, int32_t position, bool keep_safety_copy) {
  StoreChange change(db);
  const CardDatabase safety = SafetyCopyFiles();
  // Without a safety copy the deletion neither reads nor writes it, nor takes its lock.
  std::optional<DatabaseLock> safety_lock;
  if (keep_safety_copy) LockSafetyCopyForChange(safety_lock, safety);
  const int32_t last_index = ReadCheckedLastIndex(db);
  // A position outside the index (an emptied database has none) holds no card: removing it
  // would still lower LastIndex, and its stale slot is no card to keep a copy of.
  if (position < 0 || position > last_index) throw IoError(kReadPastEof);
  // The last card stays, and so does the safety copy of the card deleted before it: the
  // refusal comes before anything is written.
  if (last_index == 0) return std::nullopt;
  if (keep_safety_copy) {
    // The new copy is written by this database's change: its journal holds the undo notes.
    change.Claim(safety);
    StageOneCard(change, safety, ReadStoredCard(db, position));
  }
  StageRemoveIndexEntry(change, db, position);
  change.Commit();
  return position > 0 ? position - 1 : 0;
}

int32_t RestoreSafetyCopy(const CardDatabase& db) {
  StoreChange change(db);
  const CardDatabase safety = SafetyCopyFiles();
  std::optional<DatabaseLock> safety_lock;
  LockSafetyCopyForChange(safety_lock, safety);
  const IndexEntry saved = DecodeIndexEntry(ReadRecord0<IndexEntry::kSize>(safety.idx));
  const CardRecord card = DecodeCard(ReadRecord0<CardRecord::kSize>(safety.mus));
  const TrackListRecord tracks = DecodeTrackList(ReadRecord0<TrackListRecord::kSize>(safety.dat));
  const IndexImage image = ReadIndexImage(db);
  const int32_t position = InsertPositionIn(image, saved.key);
  const int32_t record_number = NextFreeRecordNumberIn(db, image);
  change.WriteCard(record_number, card);
  change.WriteTrackList(record_number, tracks);
  // The new index is written beside the .IDX and renamed over it; the safety copy goes only
  // together with it. "sicher.ta$", whose content is not used, may be missing.
  StageIndexWithEntry(change, db, image, position, saved.key, record_number);
  change.Claim(safety);
  for (const std::string* path : {&safety.mus, &safety.idx, &safety.dat, &safety.tag}) {
    if (path != &safety.tag || FileExists(*path)) change.RemoveFile(*path);
  }
  change.Commit();
  return position;
}

void ExportCardTo(const CardDatabase& db, int32_t position, const CardDatabase& target) {
  if (position < 0 || position > ReadCheckedLastIndex(db)) throw IoError(kReadPastEof);
  StoredCard c = ReadStoredCard(db, position);
  c.entry.record_number = 0;
  // Another copy of the program may have the target open.
  const DatabaseLock lock(target);
  StoreChange change(target);
  StageOneCard(change, target, c);
  change.Commit();
}

void EraseDatabase(const CardDatabase& target) {
  const DatabaseLock lock(target);
  const std::array<const std::string*, 4> files = {&target.mus, &target.idx, &target.tag, &target.dat};
  // A write-protected file keeps the whole database: nothing is erased.
  for (const std::string* path : files) {
    if (FileExists(*path) && WriteProtected(*path)) throw IoError(kAccessDenied);
  }
  for (const std::string* path : files) {
    if (FileExists(*path)) EraseFile(*path);
  }
}

int32_t CountMarkedCards(const CardDatabase& db, int32_t last_index) {
  CheckLastIndex(db, last_index);
  int32_t marked = 0;
  // The flags are read front to back, then looked up for each position of the index.
  CardScan scan(db, last_index, {.cards = true});
  const RecordBits flagged =
      scan.TestEveryRecord({.cards = true}, [](const uint8_t* card) { return GetInt16(card) == kMarked; }, kFlagBytes);
  scan.ForEach(0, [&](const ScanItem& item) { marked += flagged.Passed(item.record_number()) ? 1 : 0; }, ScanFiles{});
  return marked;
}

}  // namespace musik
