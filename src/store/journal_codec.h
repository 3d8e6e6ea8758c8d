// The byte forms of the journal and the claim: sealed files (magic, content, checksum) and
// the journal's undo notes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/store_change.h"

namespace musik::journal {

void PutU32(std::vector<uint8_t>& out, uint32_t v);
void PutString(std::vector<uint8_t>& out, const std::string& s);
// Appends the checksum of everything before it: the bytes of a sealed file.
void Seal(std::vector<uint8_t>& bytes);

// Reads the little-endian numbers and length-prefixed bytes of a sealed file's content.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == bytes_.size(); }
  uint64_t Number(int width);
  std::vector<uint8_t> Bytes();
  std::string String();

 private:
  bool Have(std::size_t n);
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// The content of a sealed file after its magic; nothing when it is damaged or not ours.
std::optional<Reader> OpenSealed(std::span<const uint8_t> bytes, std::span<const uint8_t> magic);

std::vector<uint8_t> EncodeJournal(const std::vector<StoreChange::Undo>& notes);
// The notes of a whole journal; nothing when it is damaged (cut short, changed) or not ours.
std::optional<std::vector<StoreChange::Undo>> DecodeJournal(std::span<const uint8_t> bytes);

}  // namespace musik::journal
