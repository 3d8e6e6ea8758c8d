// Importing cards from delimited text files: the program's own export and the collection
// exports of two other programs, added to a database in one change.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/card_database.h"
#include "store/records.h"
#include "tools/import_text.h"
#include "tools/imported_cards.h"

namespace musik {

// The formats an input file is recognised as, from its header line.
enum class ImportFormat {
  kOwnExport,          // Titel, Herausgeber, Klassifizierung, Bew, Jahr, Art, Preis, Dauer
  kRecordDatabase,     // Catalog#, Artist, Title, Label, Format, Rating, Released, release_id, ...
  kCollectionManager,  // Album, Artist/Künstler, Label/Herausgeber, Year/Jahr, Genre/Gattung, Tracks/Titel, ...
  kOwnColumns,         // any other header, its columns assigned to the fields (import_columns.h)
};

// An input file that cannot be imported: no header line of a known format. The message is
// German (UTF-8).
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImportReading {
  ImportFormat format = ImportFormat::kOwnExport;
  ImportedCards cards;
  // "Zeile n: ..." (UTF-8) in the order of the lines: a field that had to be cut, a row that
  // did not fit the header, bytes that were not UTF-8.
  std::vector<std::string> warnings;
  long replaced_characters = 0;             // characters the code page lacks, transliterated or '?'
  long empty_rows = 0;                      // rows of nothing but separators and blanks, skipped
  std::vector<std::string> unused_columns;  // the header's columns no field takes (UTF-8)
};

// Reads an input: the header line first (it tells the format and the separator: TAB,
// semicolon or comma, whichever it holds most of), then the rows one by one, so that only the
// cards are held. The text may be UTF-8 (a few bytes that are not are replaced by '?' and
// warned), code page 1252 (also after a UTF-8 byte order mark) or UTF-16 with its mark;
// lines may end in CR LF, LF, CR or CR CR LF. ImportError for an unknown header, IoError when
// the input cannot be read.
// `size_hint` is the input's length when it is known (room for its cards is taken at once).
ImportReading ReadImport(const ByteReader& read, int64_t size_hint = 0);
// The same for bytes in memory.
ImportReading ParseImport(std::string_view bytes);
// The same for a file, read to its end whatever its size says (a pipe, a FIFO, /dev/stdin, a
// /proc file).
ImportReading ReadImportFile(const std::string& path);

// For each card: whether it is a duplicate, that is whether its Titel and Herausgeber
// (compared by DuplicateKey) equal those of a card in the database or of an earlier card of
// the list, or its release_id stands in a card's Bemerkung ("release_id N") or is an earlier
// card's. A database without files has no cards.
std::vector<bool> FindDuplicates(const CardDatabase& db, const ImportedCards& cards);

// Adds the cards as new cards, as card entry would one after the other: unmarked, record
// numbers from the next free one on in the order given, each at its place in title order
// after the equal keys. A database without files is created. The index is merged and written
// once, and the four files change in one StoreChange, under the database's lock
// (DatabaseBusy when another copy of the program holds it). A damaged .TAG or an entry naming
// a record outside the .MUS or .DAT file is "Lesen nach Dateiende (EOF)" before anything is
// written. `take_lock` false: the caller holds the lock already (the window's open database).
void ImportCards(const CardDatabase& db, const ImportedCards& cards, bool take_lock = true);
// The same for cards made by hand.
void ImportCards(const CardDatabase& db, const std::vector<ImportedCard>& cards, bool take_lock = true);

}  // namespace musik
