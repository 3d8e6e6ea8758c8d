// Importing cards from delimited text files: the program's own export and the collection
// exports of two other programs, added to a database in one change.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>


#include "store/card_database.h"
#include "store/records.h"

namespace musik {

// The formats an input file is recognised as, from its header line.
enum class ImportFormat {
  kOwnExport,          // Titel, Herausgeber, Klassifizierung, Bew, Jahr, Art, Preis, Dauer
  kRecordDatabase,     // Catalog#, Artist, Title, Label, Format, Rating, Released, release_id, ...
  kCollectionManager,  // Album, Artist/Künstler, Label/Herausgeber, Year/Jahr, Genre/Gattung, Tracks/Titel, ...
};

// An input file that cannot be imported: no header line of a known format. The message is
// German (UTF-8).
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One row of the input as the card it becomes: texts in code page 1252, cut to their capacities.
struct ImportedCard {
  int line = 0;  // the line of the input the row starts on (the header is line 1)
  CardRecord card;
  std::vector<Track> tracks;  // rows 1.. of the track list, at most 100
};

struct ImportReading {
  ImportFormat format = ImportFormat::kOwnExport;
  std::vector<ImportedCard> cards;
  // One line (UTF-8) per field that had to be cut, and per row that did not fit the header.
  std::vector<std::string> warnings;
};

// Reads the rows of an input file's bytes. The separator (TAB, semicolon or comma) is the one
// the header line holds most of; a field in double quotes may hold the separator and line
// breaks; text that is valid UTF-8 is taken as UTF-8, anything else as code page 1252.
ImportReading ParseImport(std::string_view bytes);
// The same for a file (IoError when it cannot be read).
ImportReading ReadImportFile(const std::string& path);

// For each card: whether a card with the same Titel and Herausgeber already stands in the
// database (none when the database has no files yet).
std::vector<bool> FindDuplicates(const CardDatabase& db, const std::vector<ImportedCard>& cards);

// Adds the cards as new cards, as card entry would one after the other: unmarked, record
// numbers from the next free one on in the order given, each at its place in title order
// after the equal keys. A database without files is created. The index is merged and written
// once, and the four files change in one StoreChange, under the database's lock
// (DatabaseBusy when another copy of the program holds it). A damaged .TAG or an entry naming
// a record outside the .MUS or .DAT file is "Lesen nach Dateiende (EOF)" before anything is
// written.
void ImportCards(const CardDatabase& db, const std::vector<ImportedCard>& cards);

}  // namespace musik
