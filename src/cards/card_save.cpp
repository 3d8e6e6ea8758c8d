#include "cards/card_save.h"

#include "store/index.h"
#include "store/record_file.h"

namespace musik {
namespace {

// The fields replaced in `card`, each cut to its capacity as it is stored.
void SetFields(CardRecord& card, const std::array<std::string, kCardFieldCount>& fields) {
  for (std::size_t i = 0; i < kCardFieldCount; ++i) {
    card.fields[i] = CutText(fields[i], CardFieldLayout(static_cast<CardField>(i)).capacity);
  }
}

}  // namespace

int32_t StoreNewCard(const CardDatabase& db, const std::array<std::string, kCardFieldCount>& fields) {
  const std::string& title = fields[static_cast<std::size_t>(CardField::Titel)];
  // A database without a .TAG file has no cards yet: position 0, record number 0.
  const bool had_tag = FileExists(db.tag);
  IndexImage image;
  int32_t position = 0;
  int32_t record_number = 0;
  if (had_tag) {
    image = ReadIndexImage(db);
    position = InsertPositionIn(image, title);
    record_number = NextFreeRecordNumberIn(image);
  }

  CardRecord card;
  SetFields(card, fields);
  WriteCard(db, record_number, card, true);
  WriteTrackList(db, record_number, TrackListRecord{}, true);

  if (had_tag) {
    WriteIndexWithEntry(db, image, position, title, record_number);
  } else if (FileExists(db.idx)) {
    // An index without a .TAG file: the insertion reports the missing .TAG file.
    InsertIndexEntry(db, position, title, record_number);
  } else {
    ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& file) {
      std::array<uint8_t, IndexEntry::kSize> entry{};
      EncodeIndexEntry({card[CardField::Titel], 0}, entry);
      file.Write(0, entry);
    });
  }

  if (FileExists(db.tag)) {
    AddToLastIndex(db, 1);
  } else {
    WriteLastIndex(db, 0, true);
  }
  return position;
}

CardRecord StoreEditedCard(const CardDatabase& db, int32_t position,
                           const std::array<std::string, kCardFieldCount>& fields) {
  const IndexEntry entry = ReadIndexEntry(db, position);
  CardRecord card = ReadCard(db, entry.record_number);
  SetFields(card, fields);
  WriteCard(db, entry.record_number, card, false);
  return card;
}

}  // namespace musik
