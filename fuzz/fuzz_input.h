// The input of the fuzz target: the files of a database folder and a script of commands.
//
// An input is a row of pieces, each [tag: 1 byte][length: 2 bytes, little-endian][bytes]; a
// piece cut short by the end of the input takes the bytes there are. The tag (its low six
// bits, modulo kTagCount) names a file of kPieceFiles, a file of any name (kNamedFile: the
// name, a zero byte, the content), a folder (kFolder: its name), a symbolic link (kLink: its
// name, a zero byte, the name it points to, in the folder) or the script (kScript). With
// the bit kSealed, a file's bytes get the checksum the journal and the claim end in (after the
// folder name below is put in), so that changed notes get past it and are carried out; with
// kReadOnly the file is write-protected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace musik::fuzz {

inline const char* const kPieceFiles[] = {
    "F.MUS",      "F.IDX",      "F.TAG",      "F.DAT",      "F.IDX.~journal",      "F.IDX.~claim",
    "sicher.mu$", "sicher.id$", "sicher.ta$", "sicher.da$", "sicher.id$.~journal", "sicher.id$.~claim",
};
inline constexpr uint8_t kPieceFileCount = sizeof(kPieceFiles) / sizeof(kPieceFiles[0]);
inline constexpr uint8_t kNamedFile = kPieceFileCount;
inline constexpr uint8_t kFolder = kPieceFileCount + 1;
inline constexpr uint8_t kScript = kPieceFileCount + 2;
inline constexpr uint8_t kLink = kPieceFileCount + 3;
inline constexpr uint8_t kTagCount = kPieceFileCount + 4;
inline constexpr uint8_t kSealed = 0x80;
inline constexpr uint8_t kReadOnly = 0x40;
inline constexpr uint8_t kKindBits = 0x3F;

// A fresh folder for the pieces, "<base>/musik-fuzz-<process id, 7 digits>" (base:
// MUSIK_FUZZ_DIR, else /dev/shm, else /tmp), after removing those that ended processes left
// there; empty when none can be made. The journals and claims of the seeds name
// the files of the folder they were made in by its full path: WritePieces puts the name of
// the current folder in place of any other folder name of this form, which has the same length.
std::string MakeFolder();

// The database the commands work on, in the folder of the pieces.
inline constexpr char kDatabase[] = "F.MUS";

struct Piece {
  uint8_t tag = 0;
  std::vector<uint8_t> bytes;
};

std::vector<Piece> SplitInput(const uint8_t* data, std::size_t size);
std::vector<uint8_t> JoinPieces(const std::vector<Piece>& pieces);

// Creates the files and folders of the pieces in the current folder and returns the script
// (empty when there is none) and the bytes written in all.
struct WrittenPieces {
  std::vector<uint8_t> script;
  std::size_t file_bytes = 0;
};
WrittenPieces WritePieces(const std::vector<Piece>& pieces, const std::string& folder);

// The piece for a file of the current folder (its tag from the name, kNamedFile otherwise).
Piece FilePiece(const std::string& name, const std::vector<uint8_t>& content);

}  // namespace musik::fuzz
