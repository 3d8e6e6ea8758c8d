#include "cardfile/card_file.h"

#include "maintenance/card_maintenance.h"
#include "scan/mapped_file.h"
#include "store/store_change.h"

namespace musik {

CardFile::CardFile() = default;
CardFile::~CardFile() = default;

void CardFile::Open(const std::string& mus_path) {
  const CardDatabase db = DatabasePathsFor(mus_path);
  // The open database keeps its lock; another one is locked (and settled) before it replaces
  // it, so a refused one leaves everything as it was.
  if (!lock_ || !SameDatabase(lock_->database(), db)) {
    lock_ = std::make_unique<DatabaseLock>(db);
    SettleSafetyFiles();
    LetGoOfMappings();
    HoldsCard = false;
  }
  Database = db;
}

void CardFile::Close() {
  LetGoOfMappings();
  lock_.reset();
  Database = {};
  CurrentPosition = 0;
  HeldEntry = {};
  HeldCard = {};
  HeldTracks = {};
  HoldsCard = false;
}

void CardFile::LetGoOfMappings() { MappedRecordFile::ReleaseKept(); }

}  // namespace musik
