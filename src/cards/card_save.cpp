#include "cards/card_save.h"

#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace musik {
namespace {

// The fields replaced in `card`, each cut to its capacity as it is stored.
void SetFields(CardRecord& card, const std::array<std::string, kCardFieldCount>& fields) {
  for (std::size_t i = 0; i < kCardFieldCount; ++i) {
    card.fields[i] = CutText(fields[i], CardFieldLayout(static_cast<CardField>(i)).capacity);
  }
}

}  // namespace

int32_t StoreNewCard(const CardDatabase& db, const std::array<std::string, kCardFieldCount>& fields,
                     const TrackListRecord& tracks) {
  const std::string& title = fields[static_cast<std::size_t>(CardField::Titel)];
  CardRecord card;
  SetFields(card, fields);
  StoreChange change(db);
  // Only a new database gets its four files from its first card. Otherwise a missing file is
  // "Datei nicht gefunden" before anything is written, so that no card of an existing
  // collection is overwritten or hidden.
  if (IsNewDatabase(db)) {
    change.WriteCard(0, card, true);
    change.WriteTrackList(0, tracks, true);
    change.ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& file) {
      std::array<uint8_t, IndexEntry::kSize> entry{};
      EncodeIndexEntry({card[CardField::Titel], 0}, entry);
      file.Write(0, entry);
    });
    change.WriteLastIndex(0, true);
    change.Commit();
    return 0;
  }
  const IndexImage image = ReadIndexImage(db);
  const int32_t position = InsertPositionIn(image, title);
  const int32_t record_number = NextFreeRecordNumberIn(db, image);
  change.WriteCard(record_number, card);
  change.WriteTrackList(record_number, tracks);
  StageIndexWithEntry(change, db, image, position, title, record_number);
  change.Commit();
  return position;
}

CardRecord StoreEditedCard(const CardDatabase& db, int32_t position,
                           const std::array<std::string, kCardFieldCount>& fields,
                           const std::optional<TrackListRecord>& tracks) {
  // A damaged .TAG or an entry naming a record outside the files: nothing is written.
  if (position < 0 || position > ReadCheckedLastIndex(db)) throw IoError(kReadPastEof);
  const IndexEntry entry = ReadIndexEntry(db, position);
  CheckRecordNumbers(db, entry.record_number, entry.record_number);
  CardRecord card = ReadCard(db, entry.record_number);
  SetFields(card, fields);
  if (!tracks) {
    WriteCard(db, entry.record_number, card, false);
    return card;
  }
  StoreChange change(db);
  change.WriteCard(entry.record_number, card);
  change.WriteTrackList(entry.record_number, *tracks);
  change.Commit();
  return card;
}

}  // namespace musik
