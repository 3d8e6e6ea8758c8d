#include "tools/database_repair.h"

#include <array>

#include "store/record_file.h"
#include "store/records.h"
#include "store/store_change.h"
#include "tools/database_check.h"

namespace musik {
namespace {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  RecordFile file(path, 1, RecordFile::Mode::Read);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(file.RecordCount()));
  file.ReadBlock(0, bytes.size(), bytes);
  file.Close();
  return bytes;
}

// The copy of a file that the repair keeps beside it before writing it anew.
void StageBackup(StoreChange& change, const std::string& path) {
  if (!FileExists(path)) return;
  const std::vector<uint8_t> old = ReadWholeFile(path);
  change.ReplaceFile(path + ".bak", 1, [&](RecordFile& file) {
    if (!old.empty()) file.WriteBlock(0, old.size(), old);
  });
}

}  // namespace

std::vector<std::string> RepairDatabase(const CardDatabase& db) {
  std::vector<std::string> done;
  const bool journal = FileExists(JournalPath(db));
  DatabaseLock lock(db);  // settles the journal
  if (journal && !FileExists(JournalPath(db))) {
    done.push_back(JournalPath(db) + ": unterbrochene Änderung rückgängig gemacht");
  }
  const Diagnosis diagnosis = DiagnoseDatabase(db);
  const RepairPlan& plan = diagnosis.plan;
  if (plan.empty()) return done;

  StoreChange change(db);
  if (plan.rewrite_index || plan.rewrite_last_index) {
    StageBackup(change, db.idx);
    StageBackup(change, db.tag);
    done.push_back(db.idx + ".bak, " + db.tag + ".bak: alter Index und alter LastIndex aufbewahrt");
  }
  if (plan.cards_padding > 0) {
    const std::vector<uint8_t> zeros(static_cast<std::size_t>(plan.cards_padding), 0);
    const int64_t size = plan.cards_records * static_cast<int64_t>(CardRecord::kSize) - plan.cards_padding;
    change.WriteRecord(db.mus, 1, size, zeros);
    done.push_back(db.mus + ": letzten Satz mit " + std::to_string(plan.cards_padding) + " Nullbytes aufgefüllt");
  }
  for (const auto& [n, bytes] : plan.card_fixes) {
    change.WriteRecord(db.mus, CardRecord::kSize, n, bytes);
    done.push_back(db.mus + ", Satz " + std::to_string(n) + ": Längenbytes begrenzt");
  }
  if (plan.tracks_padding > 0) {
    const std::vector<uint8_t> zeros(static_cast<std::size_t>(plan.tracks_padding), 0);
    const int64_t size = plan.tracks_records * static_cast<int64_t>(TrackListRecord::kSize) - plan.tracks_padding;
    change.WriteRecord(db.dat, 1, size, zeros);
    done.push_back(db.dat + ": letzten Satz mit " + std::to_string(plan.tracks_padding) + " Nullbytes aufgefüllt");
  }
  for (const auto& [n, bytes] : plan.track_fixes) {
    change.WriteRecord(db.dat, TrackListRecord::kSize, n, bytes);
    done.push_back(db.dat + ", Satz " + std::to_string(n) + ": Zeilenzahl und Längenbytes begrenzt");
  }
  if (plan.tracks_extend_to > plan.tracks_records) {
    // An empty track list is all zeros.
    const int64_t added = plan.tracks_extend_to - plan.tracks_records;
    const std::vector<uint8_t> empty(static_cast<std::size_t>(added) * TrackListRecord::kSize, 0);
    change.WriteRecord(db.dat, TrackListRecord::kSize, plan.tracks_records, empty);
    done.push_back(db.dat + ": um " + std::to_string(added) + " leere Titelverzeichnisse verlängert");
  }
  if (plan.rewrite_index) {
    change.ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& file) {
      if (!plan.index.empty()) file.WriteBlock(0, plan.index.size() / IndexEntry::kSize, plan.index);
    });
    done.push_back(db.idx + ": Index aus " + std::to_string(plan.index.size() / IndexEntry::kSize) +
                   " gültigen Einträgen neu geschrieben");
  }
  if (plan.rewrite_last_index) {
    std::array<uint8_t, kLastIndexSize> tag{};
    PutInt32(tag.data(), plan.last_index);
    change.ReplaceFile(db.tag, kLastIndexSize, [&](RecordFile& file) { file.Write(0, tag); });
    done.push_back(db.tag + ": LastIndex auf " + std::to_string(plan.last_index) + " gesetzt");
  }
  change.Commit();
  return done;
}

}  // namespace musik
