#include "maintenance/card_maintenance.h"

#include <array>

#include "search/scan.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"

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

template <std::size_t N>
void WriteOneRecordFile(const std::string& path, const std::array<uint8_t, N>& record) {
  ReplaceFile(path, N, [&](RecordFile& file) { file.Write(0, record); });
}

// Writes a one-card database: `entry` (with its record number) at index position 0, the card
// and the track list at that record number, and LastIndex `last_index`.
void WriteOneCard(const CardDatabase& target, const StoredCard& c, int32_t last_index) {
  std::array<uint8_t, IndexEntry::kSize> entry{};
  EncodeIndexEntry(c.entry, entry);
  std::array<uint8_t, kLastIndexSize> tag{};
  PutInt32(tag.data(), last_index);
  std::array<uint8_t, CardRecord::kSize> card{};
  EncodeCard(c.card, card);
  std::array<uint8_t, TrackListRecord::kSize> tracks{};
  EncodeTrackList(c.tracks, tracks);
  WriteOneRecordFile(target.idx, entry);
  WriteOneRecordFile(target.tag, tag);
  WriteOneRecordFile(target.mus, card);
  WriteOneRecordFile(target.dat, tracks);
}

// The safety copy as a database of four one-record files.
CardDatabase SafetyFiles() { return {kSafetyCardFile, kSafetyIndexFile, kSafetyTagFile, kSafetyTracksFile}; }

template <std::size_t N>
std::array<uint8_t, N> ReadRecord0(const std::string& path) {
  std::array<uint8_t, N> buf{};
  RecordFile file(path, N, RecordFile::Mode::Read);
  file.Read(0, buf);
  file.Close();
  return buf;
}

}  // namespace

bool SafetyCopyPresent() { return FileExists(kSafetyCardFile); }

std::optional<int32_t> DeleteCardAt(const CardDatabase& db, int32_t position, bool keep_safety_copy) {
  if (keep_safety_copy) WriteOneCard(SafetyFiles(), ReadStoredCard(db, position), 0);
  const int32_t last_index = ReadLastIndex(db);
  if (last_index == 0) return std::nullopt;
  // A position outside the index would remove nothing but still lower LastIndex.
  if (position < 0 || position > last_index) throw IoError(kReadPastEof);
  RemoveIndexEntry(db, position);
  return position > 0 ? position - 1 : 0;
}

int32_t RestoreSafetyCopy(const CardDatabase& db) {
  const IndexEntry saved = DecodeIndexEntry(ReadRecord0<IndexEntry::kSize>(kSafetyIndexFile));
  const CardRecord card = DecodeCard(ReadRecord0<CardRecord::kSize>(kSafetyCardFile));
  const TrackListRecord tracks = DecodeTrackList(ReadRecord0<TrackListRecord::kSize>(kSafetyTracksFile));
  const IndexImage image = ReadIndexImage(db);
  const int32_t position = InsertPositionIn(image, saved.key);
  const int32_t record_number = NextFreeRecordNumberIn(image);
  WriteCard(db, record_number, card, false);
  WriteTrackList(db, record_number, tracks, false);
  WriteIndexWithEntry(db, image, position, saved.key, record_number);
  AddToLastIndex(db, 1);
  for (const char* name : {kSafetyCardFile, kSafetyIndexFile, kSafetyTracksFile, kSafetyTagFile}) {
    if (FileExists(name)) EraseFile(name);
  }
  return position;
}

void ExportCardTo(const CardDatabase& db, int32_t position, const CardDatabase& target) {
  StoredCard c = ReadStoredCard(db, position);
  c.entry.record_number = 0;
  WriteOneCard(target, c, 0);
}

void EraseDatabase(const CardDatabase& target) {
  for (const std::string* path : {&target.mus, &target.idx, &target.tag, &target.dat}) {
    if (FileExists(*path)) EraseFile(*path);
  }
}

int32_t CountMarkedCards(const CardDatabase& db, int32_t last_index) {
  int32_t marked = 0;
  CardScan scan(db, last_index, {.cards = true});
  scan.FindNextByCard(0, [&](const CardView& card) {
    if (card.marked() == 1) ++marked;
    return false;
  });
  return marked;
}

}  // namespace musik
