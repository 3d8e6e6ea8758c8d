// CardFile: the program's state without a window: the open database with its lock, the
// position of the shown card, its held records and the entry mode. The window shows it; the
// command line runs on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/card_database.h"
#include "store/records.h"

namespace musik {

class DatabaseLock;

// What card entry is doing: nothing, entering a new card, or editing the shown one.
enum class EntryMode : int16_t { kNone = 0, kNewCard = 1, kEdit = 2 };

class CardFile {
 public:
  CardFile();
  ~CardFile();
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  // Makes the database of `mus_path` the open one. Another database than the open one is
  // locked first (which settles a journal an interrupted change left), then the safety copy is
  // settled (SettleSafetyFiles); when another copy of the program holds the database,
  // DatabaseBusy is thrown and nothing changes, and a lock that cannot be taken is the
  // IoError with the lock's notice. Opening another
  // database lets go of the scans' kept mappings of the last one and of the held card.
  void Open(const std::string& mus_path);
  bool IsOpen() const { return lock_ != nullptr; }
  // No database is open after it: the lock is let go, the paths are empty, no card is held and
  // the position is 0.
  void Close();

  // Unmaps what the scans keep mapped between commands, so that no file of a database that
  // is closed or erased stays held.
  static void LetGoOfMappings();

  // The open database; its four paths are empty until one is opened.
  CardDatabase Database;
  // The 0-based index position of the shown card.
  int32_t CurrentPosition = 0;
  // The records of the shown card, as last read or stored.
  CardRecord HeldCard;
  TrackListRecord HeldTracks;
  IndexEntry HeldEntry;
  int32_t LastIndexBuffer = 0;
  // Whether the held records are a card of the open database: the commands on the current
  // card need one.
  bool HoldsCard = false;
  EntryMode Mode = EntryMode::kNone;
  // During card entry: HeldTracks holds the tracks of the card being entered (none for a new
  // card), and whether they were read from a disc, so that the save stores them with the card.
  bool TracksReadInEntry = false;

 private:
  std::unique_ptr<DatabaseLock> lock_;  // held while `Database` is open
};

}  // namespace musik
