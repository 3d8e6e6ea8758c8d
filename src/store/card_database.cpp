/*
 * Derives and checks the paths of a collection's four files and reads or writes one fixed-size
 * record at a time. A card is found in steps: .TAG holds the last index, the .IDX entry at a
 * position gives a record number, and that number finds the card in .MUS and its track list in
 * .DAT. No file stays open between calls, so a caller that changes several files decides their
 * order itself.
 */
#include "store/card_database.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "store/record_file.h"

namespace musik {
namespace {

template <std::size_t N>
std::array<uint8_t, N> ReadRecord(const std::string& path, int64_t n) {
  std::array<uint8_t, N> buf{};
  RecordFile file(path, N, RecordFile::Mode::Read);
  file.Read(n, buf);
  file.Close();
  return buf;
}

// The length of `bytes` is also the record size given to RecordFile, so callers must pass exactly
// one whole record.
void WriteRecord(const std::string& path, int64_t n, std::span<const uint8_t> bytes, bool create) {
  RecordFile file(path, bytes.size(), create ? RecordFile::Mode::OpenOrCreate : RecordFile::Mode::Update);
  file.Write(n, bytes);
  file.Close();
}

// The size check keeps the unsigned subtraction from wrapping: for "ab" it would give a huge
// length and return "ab" instead of an empty string.
std::string WithoutLastThree(const std::string& s) { return s.substr(0, s.size() >= 3 ? s.size() - 3 : 0); }

}  // namespace

// The dot stays in the base, so "Jazz.MUS" gives "Jazz.IDX"; "Jazz.mus" gives the same three
// companions, as their endings are fixed.
CardDatabase DatabasePathsFor(const std::string& mus_path) {
  const std::string base = WithoutLastThree(mus_path);
  return {mus_path, base + "IDX", base + "TAG", base + "DAT"};
}

CardDatabase RealFiles(const CardDatabase& db) {
  const auto real = [](const std::string& path) { return path.empty() ? path : RealPath(path); };
  // Each path is resolved by itself, not derived from the real .MUS path, so a link on one file
  // does not move the other three.
  return {real(db.mus), real(db.idx), real(db.tag), real(db.dat)};
}

bool IsNewDatabase(const CardDatabase& db) {
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) {
    std::error_code error;
    // The overload with an error code reports a missing file as a value instead of throwing, which
    // the checks below rely on.
    const auto size = std::filesystem::file_size(*path, error);
    if (!error && size > 0) return false;
    // A file that cannot even be looked at (a folder of that name, no permission) is not new.
    if (error && error != std::errc::no_such_file_or_directory) return false;
  }
  return true;
}

std::string NewDatabasePath(const std::string& chosen) {
  // A name picked from the listing of existing databases already ends in ".MUS"; taking it
  // as it is opens that database instead of naming "name.MUS.MUS".
  if (chosen.size() >= 4 && chosen.compare(chosen.size() - 4, 4, ".MUS") == 0) return chosen;
  return chosen + ".MUS";
}

std::string OpenDatabasePath(const std::string& chosen) {
  if (chosen.find(".MUS") != std::string::npos) return chosen;
  return chosen + ".mus";
}

// The temporary array lives until the end of the full expression, so the pointer is still valid
// while GetInt32 reads it.
int32_t ReadLastIndex(const CardDatabase& db) { return GetInt32(ReadRecord<kLastIndexSize>(db.tag, 0).data()); }

void WriteLastIndex(const CardDatabase& db, int32_t last_index, bool create) {
  std::array<uint8_t, kLastIndexSize> buf{};
  PutInt32(buf.data(), last_index);
  WriteRecord(db.tag, 0, buf, create);
}

IndexEntry ReadIndexEntry(const CardDatabase& db, int64_t position) {
  const auto buf = ReadRecord<IndexEntry::kSize>(db.idx, position);
  return DecodeIndexEntry(buf);
}

CardRecord ReadCard(const CardDatabase& db, int64_t record_number) {
  const auto buf = ReadRecord<CardRecord::kSize>(db.mus, record_number);
  return DecodeCard(buf);
}

TrackListRecord ReadTrackList(const CardDatabase& db, int64_t record_number) {
  const auto buf = ReadRecord<TrackListRecord::kSize>(db.dat, record_number);
  return DecodeTrackList(buf);
}

void WriteCard(const CardDatabase& db, int64_t record_number, const CardRecord& card, bool create) {
  std::array<uint8_t, CardRecord::kSize> buf{};
  EncodeCard(card, buf);
  WriteRecord(db.mus, record_number, buf, create);
}

void WriteTrackList(const CardDatabase& db, int64_t record_number, const TrackListRecord& list, bool create) {
  std::array<uint8_t, TrackListRecord::kSize> buf{};
  EncodeTrackList(list, buf);
  WriteRecord(db.dat, record_number, buf, create);
}

// This leaves the last index alone: an entry past it stays out of reach of ReadCardAt until
// WriteLastIndex raises it.
void WriteIndexEntry(const CardDatabase& db, int64_t position, const IndexEntry& entry, bool create) {
  std::array<uint8_t, IndexEntry::kSize> buf{};
  EncodeIndexEntry(entry, buf);
  WriteRecord(db.idx, position, buf, create);
}

CardAt ReadCardAt(const CardDatabase& db, int64_t position) {
  CardAt at;
  at.last_index = ReadLastIndex(db);
  // The last index is itself a valid position: with 4, position 4 is read and 5 returns with
  // `exists` false and only `last_index` filled.
  if (position > at.last_index) return at;
  at.entry = ReadIndexEntry(db, position);
  at.card = ReadCard(db, at.entry.record_number);
  at.tracks = ReadTrackList(db, at.entry.record_number);
  at.exists = true;
  return at;
}

}  // namespace musik
