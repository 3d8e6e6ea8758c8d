// Writes the seed inputs of the fuzz target (fuzz_input.h) into a folder: a small valid
// database with a safety copy, the same with damaged files, and the folder as a crash leaves
// it at every file change of a new card, a deletion, a restore, a bulk deletion and a repair
// (a journal, its second names, a claim). Usage: make_seeds FOLDER
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cards/card_save.h"
#include "export/export_writer.h"
#include "fuzz_input.h"
#include "maintenance/card_maintenance.h"
#include "search/marked_set.h"
#include "search/marking.h"
#include "store/card_database.h"
#include "store/store_change.h"
#include "tools/card_import.h"
#include "tools/database_repair.h"

namespace musik {
namespace {

std::string g_out;
int g_seeds = 0;
bool g_snapshots = false;

std::vector<uint8_t> ReadWhole(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the current folder as pieces (the lock files are left out: they hold nothing).
std::vector<fuzz::Piece> FolderPieces() {
  std::vector<fuzz::Piece> pieces;
  DIR* dir = ::opendir(".");
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || name.ends_with(".~lock")) continue;
    pieces.push_back(fuzz::FilePiece(name, ReadWhole(name)));
  }
  ::closedir(dir);
  return pieces;
}

// The journal and the claim go into a seed without their checksum, for the target to add
// (kSealed), so that the fuzzer's changes to their notes are carried out.
bool Sealed(const std::string& name) { return name.ends_with(".~journal") || name.ends_with(".~claim"); }

void WriteSeed(std::vector<fuzz::Piece> pieces, const std::vector<uint8_t>& script = {}) {
  for (fuzz::Piece& piece : pieces) {
    const std::string name = piece.tag < fuzz::kPieceFileCount
                                 ? fuzz::kPieceFiles[piece.tag]
                                 : std::string(piece.bytes.begin(), std::find(piece.bytes.begin(), piece.bytes.end(), 0));
    if (Sealed(name) && piece.bytes.size() >= 4) {
      piece.bytes.resize(piece.bytes.size() - 4);
      piece.tag |= fuzz::kSealed;
    }
  }
  if (!script.empty()) pieces.push_back(fuzz::Piece{fuzz::kScript, script});
  const std::vector<uint8_t> bytes = fuzz::JoinPieces(pieces);
  const std::string path = g_out + "/seed-" + std::to_string(++g_seeds);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void WriteLong(std::vector<fuzz::Piece>& pieces, uint8_t tag, int32_t value) {
  for (fuzz::Piece& piece : pieces) {
    if (piece.tag == tag) piece.bytes = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  }
}

std::array<std::string, kCardFieldCount> Fields(const std::string& title) {
  return {title, "Label", "Klassik", "5", "1999", "CD", "12,99", "45:00", "Bemerkung"};
}

TrackListRecord Tracks(int rows) {
  TrackListRecord tracks;
  tracks.row_count = static_cast<int16_t>(rows);
  for (int r = 1; r <= rows; ++r) tracks.row(r) = Track{"Titel " + std::to_string(r), "Interpret", "3:30"};
  return tracks;
}

}  // namespace

// Every file change of the operations below: the folder as a crash at this point leaves it.
void BeforeFileChange() {
  if (g_snapshots) WriteSeed(FolderPieces());
}

}  // namespace musik

int main(int argc, char** argv) {
  using namespace musik;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  // The folder is named before the work moves to a folder of its own.
  g_out = std::filesystem::absolute(argv[1]).string();
  ::mkdir(g_out.c_str(), 0755);
  const std::string work = fuzz::MakeFolder();
  if (work.empty() || ::chdir(work.c_str()) != 0) return 1;

  const CardDatabase db = DatabasePathsFor(fuzz::kDatabase);
  StoreNewCard(db, Fields("Mozart"), Tracks(2));
  StoreNewCard(db, Fields("Bach"), Tracks(0));
  StoreNewCard(db, Fields("Zappa"), Tracks(3));
  StoreNewCard(db, Fields("Haydn"), Tracks(1));
  SetCardMark(db, 1, kMarked);
  SetCardMark(db, 3, kMarked);
  DeleteCardAt(db, 0, true);

  // The whole database, and the same with a damaged .TAG, index entry or .MUS.
  const std::vector<fuzz::Piece> base = FolderPieces();
  WriteSeed(base);
  for (const int32_t last_index : {-2, 7, 0x7FFFFFFF}) {
    std::vector<fuzz::Piece> pieces = base;
    WriteLong(pieces, 2, last_index);
    WriteSeed(pieces);
  }
  for (fuzz::Piece piece : base) {
    if (piece.tag == 1 && piece.bytes.size() >= 2 * IndexEntry::kSize) {
      std::vector<fuzz::Piece> pieces = base;
      for (fuzz::Piece& p : pieces) {
        if (p.tag == 1) p.bytes[IndexEntry::kSize + IndexEntry::kRecordNumberOffset + 3] = 0x7F;
      }
      WriteSeed(pieces);
    }
    if (piece.tag == 0) {
      std::vector<fuzz::Piece> pieces = base;
      for (fuzz::Piece& p : pieces) {
        if (p.tag == 0) p.bytes.resize(p.bytes.size() - 100);
      }
      WriteSeed(pieces);
    }
  }

  // An index longer than the stretch a long search walks in title order before it tests the
  // whole card file: 1,100 entries over the one card and track list of record 0.
  {
    std::vector<fuzz::Piece> pieces;
    std::vector<uint8_t> index(1100 * IndexEntry::kSize);
    for (std::size_t p = 0; p < 1100; ++p) {
      EncodeIndexEntry({"K" + std::to_string(10000 + p), 0},
                       std::span<uint8_t, IndexEntry::kSize>(&index[p * IndexEntry::kSize], IndexEntry::kSize));
    }
    std::vector<uint8_t> card(CardRecord::kSize);
    EncodeCard(CardRecord{}, std::span<uint8_t, CardRecord::kSize>(card));
    std::vector<uint8_t> tracks(TrackListRecord::kSize);
    EncodeTrackList(Tracks(1), std::span<uint8_t, TrackListRecord::kSize>(tracks));
    pieces = {{0, card}, {1, index}, {2, {}}, {3, tracks}};
    WriteLong(pieces, 2, 1099);
    WriteSeed(pieces);
  }

  // Scripts: every command with small arguments, and an import of the database's own export.
  std::vector<uint8_t> script;
  for (uint8_t command = 0; command < 21; ++command) {
    script.push_back(command);
    for (const int arg : {1, 0, 0, 0, 1, int{'a'}, 1, int{'e'}}) script.push_back(static_cast<uint8_t>(arg));
  }
  WriteSeed(base, script);
  std::vector<fuzz::Piece> write_protected = base;
  for (fuzz::Piece& p : write_protected) {
    if (p.tag == 2) p.tag |= fuzz::kReadOnly;
  }
  WriteSeed(write_protected, script);
  // "Y.MUS" to "Y.DAT" as links to the four files.
  std::vector<fuzz::Piece> linked = base;
  for (const char* ending : {"MUS", "IDX", "TAG", "DAT"}) {
    const std::string link = std::string("Y.") + ending + '\0' + "F." + ending;
    linked.push_back(fuzz::Piece{fuzz::kLink, std::vector<uint8_t>(link.begin(), link.end())});
  }
  WriteSeed(linked, script);
  ExportDatabase(db, "export.txt", ExportFormat{});
  const std::vector<uint8_t> text = ReadWhole("export.txt");
  ::unlink("export.txt");
  script = {19, static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)};
  script.insert(script.end(), text.begin(), text.end());
  WriteSeed(base, script);

  // The folder at every file change of the writing commands.
  g_snapshots = true;
  StoreNewCard(db, Fields("Beethoven"), Tracks(1));
  DeleteCardAt(db, 2, true);
  RestoreSafetyCopy(db);
  DeleteMarkedCards(db);
  WriteLastIndex(db, 5, false);
  RepairDatabase(db);
  // A second database beside it: its changes claim the safety copy, and the copies write it.
  const CardDatabase other = DatabasePathsFor("G.MUS");
  ExportCardTo(db, 0, other);
  DeleteCardAt(other, 0, true);
  CopyMarkedCards(db, other);
  ImportCards(db, ParseImport(std::string(text.begin(), text.end())).cards);
  g_snapshots = false;

  std::printf("%d seeds in %s\n", g_seeds, g_out.c_str());
  std::system(("rm -rf " + work).c_str());
  return 0;
}
