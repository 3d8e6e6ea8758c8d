#include "tools/database_repair.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <ctime>
#include <filesystem>

#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/store_change.h"
#include "tools/database_check.h"

namespace musik {
namespace {

// Opened with records of one byte, the file has as many records as bytes, so a partial last entry
// is read too.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  RecordFile file(path, 1, RecordFile::Mode::Read);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(file.RecordCount()));
  file.ReadBlock(0, bytes.size(), bytes);
  file.Close();
  return bytes;
}

// The copy of a file that the repair keeps beside it before writing it anew.
void StageBackup(StoreChange& change, const std::string& path) {
  // A missing .TAG is one of the faults mended, so there may be nothing to copy.
  if (!FileExists(path)) return;
  const std::vector<uint8_t> old = ReadWholeFile(path);
  change.ReplaceFile(path + ".bak", 1, [&](RecordFile& file) {
    if (!old.empty()) file.WriteBlock(0, old.size(), old);
  });
}

// The index of every .MUS record with a non-empty title, in key order (equal keys in record
// order): what a missing .IDX is rebuilt from. Only whole records count.
std::vector<uint8_t> IndexFromCards(const std::string& mus) {
  constexpr std::size_t kBlock = 4096;
  RecordFile file(mus, CardRecord::kSize, RecordFile::Mode::Read);
  const int64_t records = file.RecordCount();
  std::vector<uint8_t> entries;
  std::vector<uint8_t> block(kBlock * CardRecord::kSize);
  std::array<uint8_t, IndexEntry::kSize> entry{};
  for (int64_t first = 0; first < records;) {
    const std::size_t got = file.ReadBlock(first, kBlock, block);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const uint8_t* title = block.data() + i * CardRecord::kSize + 2;  // the Titel's length byte
      if (title[0] == 0) continue;
      std::memcpy(entry.data(), title, IndexEntry::kKeyCapacity + 1);
      entry[0] = std::min<uint8_t>(entry[0], IndexEntry::kKeyCapacity);
      PutInt32(entry.data() + IndexEntry::kRecordNumberOffset, static_cast<int32_t>(first + static_cast<int64_t>(i)));
      entries.insert(entries.end(), entry.begin(), entry.end());
    }
    first += static_cast<int64_t>(got);
  }
  file.Close();
  const std::size_t count = entries.size() / IndexEntry::kSize;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  const auto key = [&](std::size_t k) { return GetTextView(entries.data() + k * IndexEntry::kSize, IndexEntry::kKeyCapacity); };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return CompareKeys(key(a), key(b)) < 0; });
  std::vector<uint8_t> sorted(entries.size());
  for (std::size_t k = 0; k < count; ++k) {
    std::memcpy(sorted.data() + k * IndexEntry::kSize, entries.data() + order[k] * IndexEntry::kSize, IndexEntry::kSize);
  }
  return sorted;
}

// A missing .IDX, .TAG or .DAT of a database whose .MUS holds cards, written anew in one change:
// the .IDX from the .MUS (IndexFromCards) with the .TAG set to match, a .TAG alone empty (the
// check then sets LastIndex from the index), a .DAT as empty track lists for every card record.
void RebuildMissingFiles(const CardDatabase& db, std::vector<std::string>& done) {
  const bool idx = FileExists(db.idx);
  const bool tag = FileExists(db.tag);
  const bool dat = FileExists(db.dat);
  if ((idx && tag && dat) || !FileExists(db.mus) || IsNewDatabase(db)) return;
  StoreChange change(db);
  if (!idx) {
    const std::vector<uint8_t> index = IndexFromCards(db.mus);
    const auto count = static_cast<int32_t>(index.size() / IndexEntry::kSize);
    change.RecreateMissing(db.idx);
    change.ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& file) {
      if (count > 0) file.WriteBlock(0, static_cast<std::size_t>(count), index);
    });
    StageBackup(change, db.tag);
    change.RecreateMissing(db.tag);
    std::array<uint8_t, kLastIndexSize> last{};
    PutInt32(last.data(), count - 1);
    change.ReplaceFile(db.tag, kLastIndexSize, [&](RecordFile& file) { file.Write(0, last); });
    done.push_back(db.idx + ": fehlte, aus " + std::to_string(count) + " Karten der .MUS neu aufgebaut");
    done.push_back(db.tag + ": LastIndex auf " + std::to_string(count - 1) + " gesetzt");
  } else if (!tag) {
    change.RecreateMissing(db.tag);
    change.ReplaceFile(db.tag, kLastIndexSize, [](RecordFile&) {});
    done.push_back(db.tag + ": fehlte, leer angelegt");
  }
  if (!dat) {
    RecordFile cards(db.mus, CardRecord::kSize, RecordFile::Mode::Read);
    const int64_t records = cards.RecordCount();
    cards.Close();
    // Empty track lists are all zeros: the file is written as one hole up to its last byte.
    const int64_t bytes = records * static_cast<int64_t>(TrackListRecord::kSize);
    change.RecreateMissing(db.dat);
    change.ReplaceFile(db.dat, 1, [&](RecordFile& file) {
      const uint8_t zero = 0;
      if (bytes > 0) file.WriteBlock(bytes - 1, 1, std::span(&zero, 1));
    });
    done.push_back(db.dat + ": fehlte, mit " + std::to_string(records) + " leeren Titelverzeichnissen angelegt");
  }
  change.Commit();
}

// ---- Setting a journal aside ----

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The new folder beside the .MUS that takes the copies, named by the time of day.
std::string MakeAsideFolder(const CardDatabase& db) {
  std::string name = std::filesystem::path(db.mus).filename().string();
  if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".MUS") == 0 || name.compare(name.size() - 4, 4, ".mus") == 0)) {
    name.resize(name.size() - 4);
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = FolderOf(db.mus) + "/" + name + ".beiseite-" + stamp;
  for (int n = 1;; ++n) {
    const std::string folder = n == 1 ? base : base + "-" + std::to_string(n);
    if (::mkdir(folder.c_str(), 0777) == 0) return folder;
    if (errno != EEXIST || n == 99) ThrowErrno(errno, folder);
  }
}

// Copies the file into the folder under its own name and flushes the copy to disk.
void CopyInto(const std::string& path, const std::string& folder) {
  const std::string copy = folder + "/" + std::filesystem::path(path).filename().string();
  std::error_code error;
  std::filesystem::copy_file(path, copy, error);
  if (error) ThrowErrno(error.value(), copy);
  const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, copy);
  const int synced = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (synced != 0) ThrowErrno(err, copy);
}

// The temporary files and second names beside a file ("<name>.~XXXXXX"): an undo by hand
// may need the old files a journal names.
std::vector<std::string> NamesBeside(const std::string& path) {
  const std::string prefix = std::filesystem::path(path).filename().string() + kTempMarker;
  const std::string folder = FolderOf(path);
  std::vector<std::string> found;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      found.push_back(folder + "/" + name);
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string SetJournalAside(const CardDatabase& db) {
  const DatabaseLock lock(db, DatabaseLock::Settle::kNo);
  const std::string journal = JournalPath(db);
  if (!FileExists(journal)) return {};
  const std::string folder = MakeAsideFolder(db);
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) {
    if (!FileExists(*path)) continue;
    CopyInto(*path, folder);
    for (const std::string& beside : NamesBeside(RealPath(*path))) CopyInto(beside, folder);
  }
  CopyInto(journal, folder);
  SyncFolderOf(folder + "/.");
  SyncFolderOf(folder);
  EraseFile(journal);
  SyncFolderOf(journal);
  return journal + ": Änderungsprotokoll beiseitegelegt, die vier Dateien und das Protokoll liegen in „" + folder +
         "“";
}

std::vector<std::string> RepairDatabase(const CardDatabase& db) {
  std::vector<std::string> done;
  const bool journal = FileExists(JournalPath(db));
  DatabaseLock lock(db);  // settles the journal
  if (journal && !FileExists(JournalPath(db))) {
    done.push_back(JournalPath(db) + ": unterbrochene Änderung rückgängig gemacht");
  }
  RebuildMissingFiles(db, done);
  const Diagnosis diagnosis = DiagnoseDatabase(db);
  const RepairPlan& plan = diagnosis.plan;
  if (plan.empty()) return done;

  StoreChange change(db);
  if (plan.rewrite_index || plan.rewrite_last_index) {
    StageBackup(change, db.idx);
    StageBackup(change, db.tag);
    done.push_back(db.idx + ".bak, " + db.tag + ".bak: alter Index und alter LastIndex aufbewahrt");
  }
  // The records of one file: its partial last record completed, then the clamped records.
  const auto mend_records = [&](const std::string& path, std::size_t record_size, int64_t records, int64_t padding,
                                const std::vector<std::pair<int64_t, std::vector<uint8_t>>>& fixes, const char* fixed) {
    if (padding > 0) {
      const std::vector<uint8_t> zeros(static_cast<std::size_t>(padding), 0);
      change.WriteRecord(path, 1, records * static_cast<int64_t>(record_size) - padding, zeros);
      done.push_back(path + ": letzten Satz mit " + std::to_string(padding) + " Nullbytes aufgefüllt");
    }
    for (const auto& [n, bytes] : fixes) {
      change.WriteRecord(path, record_size, n, bytes);
      done.push_back(path + ", Satz " + std::to_string(n) + ": " + fixed);
    }
  };
  mend_records(db.mus, CardRecord::kSize, plan.cards_records, plan.cards_padding, plan.card_fixes,
               "Längenbytes begrenzt");
  mend_records(db.dat, TrackListRecord::kSize, plan.tracks_records, plan.tracks_padding, plan.track_fixes,
               "Zeilenzahl und Längenbytes begrenzt");
  if (plan.tracks_extend_to > plan.tracks_records) {
    // An empty track list is all zeros: the file is lengthened by writing its new last byte,
    // so the lists before it are a hole and take no memory, however far the index reaches.
    const int64_t added = plan.tracks_extend_to - plan.tracks_records;
    const uint8_t zero = 0;
    change.WriteRecord(db.dat, 1, plan.tracks_extend_to * static_cast<int64_t>(TrackListRecord::kSize) - 1,
                       std::span(&zero, 1));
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
