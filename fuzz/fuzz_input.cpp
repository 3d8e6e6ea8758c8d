/*
 * Turns the fuzzer's bytes into files on disk. SplitInput cuts the input into pieces and
 * WritePieces creates what they describe; FilePiece and JoinPieces go the other way, from files to
 * input bytes. MakeFolder only creates the folder and returns its path. WritePieces uses bare
 * names, so the caller must change into that folder first; the path it is given serves only to
 * replace folder names inside the contents.
 */
#include "fuzz_input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "store/journal_codec.h"

namespace musik::fuzz {
namespace {

// A name from the input that stays inside the folder: letters, digits and ". ~ $ _ -" only,
// at most 64 characters, never "." or "..".
std::string SafeName(const std::vector<uint8_t>& bytes, std::size_t end) {
  std::string name;
  for (std::size_t i = 0; i < end && name.size() < 64; ++i) {
    const char c = static_cast<char>(bytes[i]);
    // strchr also finds the terminating zero of its list, so a zero byte counts as ok here and
    // needs the separate test below. Other characters are replaced, not dropped: "../x" becomes
    // ".._x".
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::strchr(".~$_-", c) != nullptr;
    name += ok && c != '\0' ? c : '_';
  }
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

void WriteWhole(const std::string& name, const uint8_t* data, std::size_t size) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;  // a name given twice as a folder and a file: the folder stays
  // write may take fewer bytes than asked, so the rest is offered again until nothing is left or a
  // call fails.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) break;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

constexpr char kFolderMark[] = "/musik-fuzz-";
constexpr std::size_t kFolderSuffix = 7;  // the process id, seven digits

// A folder of this form whose process has ended, or which has this process's id: what a crash
// left behind (the fuzzer ends without clean-up code).
bool LeftBehind(const std::string& name) {
  const std::string mark = kFolderMark + 1;
  if (name.size() != mark.size() + kFolderSuffix || !name.starts_with(mark)) return false;
  const std::string digits = name.substr(mark.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const auto pid = static_cast<pid_t>(std::stol(digits));
  // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone means it has
  // ended; a refusal for lack of rights (EPERM) means it is running, and its folder is kept.
  return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// Every "<base of folder>/musik-fuzz-XXXXXX" in the bytes becomes `folder`.
void PutFolderName(std::vector<uint8_t>& bytes, const std::string& folder) {
  // For "/tmp/musik-fuzz-0004321" the prefix is "/tmp/musik-fuzz-", so only names under the same
  // base are found. The 23 characters are overwritten in place, and no offset or length in the
  // bytes shifts.
  const std::string prefix = folder.substr(0, folder.size() - kFolderSuffix);
  if (prefix.size() < sizeof kFolderMark - 1 || !prefix.ends_with(kFolderMark)) return;
  auto at = bytes.begin();
  while ((at = std::search(at, bytes.end(), prefix.begin(), prefix.end())) != bytes.end()) {
    // The prefix stands so near the end that its seven digits do not fit.
    if (bytes.end() - at < static_cast<std::ptrdiff_t>(folder.size())) break;
    std::copy(folder.begin(), folder.end(), at);
    at += static_cast<std::ptrdiff_t>(folder.size());
  }
}

}  // namespace

std::string MakeFolder() {
  const char* env = std::getenv("MUSIK_FUZZ_DIR");
  const std::string base = env != nullptr ? env : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    // This also removes a folder an earlier process with the same id left, on which the mkdir
    // below would fail.
    if (LeftBehind(entry.path().filename().string())) std::filesystem::remove_all(entry.path(), ec);
  }
  char pid[16];
  std::snprintf(pid, sizeof pid, "%07d", static_cast<int>(::getpid()));
  const std::string folder = base + kFolderMark + pid;
  if (::mkdir(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::vector<Piece> SplitInput(const uint8_t* data, std::size_t size) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < size) {
    Piece piece;
    piece.tag = data[i++];
    std::size_t length = 0;
    // A missing length byte counts as zero, so a lone tag at the end gives an empty piece. Bytes
    // 2C 01 give 44 + 256 = 300, then cut to what is left.
    if (i < size) length = data[i++];
    if (i < size) length |= static_cast<std::size_t>(data[i++]) << 8;
    length = std::min(length, size - i);
    piece.bytes.assign(data + i, data + i + length);
    i += length;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<uint8_t> JoinPieces(const std::vector<Piece>& pieces) {
  std::vector<uint8_t> out;
  for (const Piece& piece : pieces) {
    out.push_back(piece.tag);
    out.push_back(static_cast<uint8_t>(piece.bytes.size()));
    out.push_back(static_cast<uint8_t>(piece.bytes.size() >> 8));
    out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
  }
  return out;
}

WrittenPieces WritePieces(const std::vector<Piece>& pieces, const std::string& folder) {
  WrittenPieces written;
  for (const Piece& piece : pieces) {
    // With 16 kinds, tag 0x92 has the low bits 18, which gives kind 2, "F.TAG", with kSealed set.
    // Every tag thus means something.
    const uint8_t kind = static_cast<uint8_t>((piece.tag & kKindBits) % kTagCount);
    if (kind == kScript) {
      // With several scripts, the last one counts.
      written.script = piece.bytes;
      continue;
    }
    if (kind == kFolder) {
      const std::string name = SafeName(piece.bytes, piece.bytes.size());
      if (!name.empty()) ::mkdir(name.c_str(), 0755);
      continue;
    }
    if (kind == kLink) {
      const auto zero = std::find(piece.bytes.begin(), piece.bytes.end(), uint8_t{0});
      const std::string name = SafeName(piece.bytes, static_cast<std::size_t>(zero - piece.bytes.begin()));
      // Without a zero byte the rest is empty, and no link is made.
      const std::vector<uint8_t> rest(zero == piece.bytes.end() ? zero : zero + 1, piece.bytes.end());
      const std::string target = SafeName(rest, rest.size());
      if (!name.empty() && !target.empty()) ::symlink(target.c_str(), name.c_str());
      continue;
    }
    std::string name;
    std::vector<uint8_t> content;
    if (kind == kNamedFile) {
      const auto zero = std::find(piece.bytes.begin(), piece.bytes.end(), uint8_t{0});
      name = SafeName(piece.bytes, static_cast<std::size_t>(zero - piece.bytes.begin()));
      if (zero != piece.bytes.end()) content.assign(zero + 1, piece.bytes.end());
    } else {
      name = kPieceFiles[kind];
      content = piece.bytes;
    }
    if (name.empty()) continue;
    // The folder name goes in before sealing, because the checksum must cover the final bytes.
    PutFolderName(content, folder);
    if ((piece.tag & kSealed) != 0) journal::Seal(content);
    WriteWhole(name, content.data(), content.size());
    // Protected only after writing, since opening a write-protected file for writing would
    // normally fail.
    if ((piece.tag & kReadOnly) != 0) ::chmod(name.c_str(), 0444);
    written.file_bytes += content.size();
  }
  return written;
}

Piece FilePiece(const std::string& name, const std::vector<uint8_t>& content) {
  for (uint8_t k = 0; k < kPieceFileCount; ++k) {
    if (name == kPieceFiles[k]) return Piece{k, content};
  }
  // Any other name travels in the bytes: "G.MUS" becomes those five characters, a zero byte and
  // the content, which WritePieces splits at the first zero.
  Piece piece{kNamedFile, std::vector<uint8_t>(name.begin(), name.end())};
  piece.bytes.push_back(0);
  piece.bytes.insert(piece.bytes.end(), content.begin(), content.end());
  return piece;
}

}  // namespace musik::fuzz
