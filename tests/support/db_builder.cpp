/*
 * Builds small card databases for tests by way of the store's own write functions. The four files
 * are created first, then each card gets its record, track list and index entry, and the last
 * index is written at the end.
 */
#include "support/db_builder.h"

#include <algorithm>

#include "store/record_file.h"

namespace musik::testing {

CardRecord FilledCard(const std::string& titel, int16_t marked) {
  CardRecord c;
  c.marked = marked;
  c[CardField::Titel] = titel;
  c[CardField::Herausgeber] = "Tonhaus";
  c[CardField::Klassifizierung] = "Jazz";
  c[CardField::Bewertung] = "gut";
  c[CardField::Jahr] = "1990";
  c[CardField::Art] = "CD";
  c[CardField::Preis] = "29,90";
  c[CardField::Gesamtdauer] = "45:00";
  c[CardField::Bemerkung] = "verliehen";
  return c;
}

CardDatabase BuildDatabase(const std::string& mus_path, const std::vector<TestCard>& cards) {
  const CardDatabase db = DatabasePathsFor(mus_path);
  for (const std::string& path : {db.mus, db.idx, db.tag, db.dat}) RecordFile(path, 1, RecordFile::Mode::Create).Close();
  int32_t position = 0;
  for (const TestCard& c : cards) {
    CardRecord card;
    card.marked = c.marked;
    card[CardField::Titel] = c.titel;
    card[CardField::Herausgeber] = c.herausgeber;
    WriteCard(db, c.record_number, card, false);
    TrackListRecord list;
    list.row_count = static_cast<int16_t>(c.tracks.size());
    std::copy(c.tracks.begin(), c.tracks.end(), list.rows.begin());
    WriteTrackList(db, c.record_number, list, false);
    // Index position and record number are independent: cards with record numbers 5 and 2 land at
    // positions 0 and 1.
    WriteIndexEntry(db, position++, {c.titel, c.record_number}, false);
  }
  // Two cards give 1, and an empty list gives -1.
  WriteLastIndex(db, static_cast<int32_t>(cards.size()) - 1, false);
  return db;
}

}  // namespace musik::testing
