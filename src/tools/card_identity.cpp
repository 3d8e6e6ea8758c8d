#include "tools/card_identity.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace musik {
namespace {

constexpr unsigned char LowerCp1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);  // À..Þ without ×
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

constexpr bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == 0xA0; }

// Each byte in lower case, 0 for a blank (a zero byte, its own entry, is told apart by the
// byte itself): one look-up per character.
struct FoldTable {
  unsigned char folded[256];
  constexpr FoldTable() : folded() {
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<unsigned char>(c);
      folded[c] = IsBlank(byte) ? 0 : LowerCp1252(byte);
    }
  }
};
constexpr FoldTable kFold;

static_assert(std::endian::native == std::endian::little, "the eight bytes are read as one number");

// One bit in each byte of eight that equals `c`.
uint64_t BytesEqual(uint64_t w, unsigned char c) {
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7F;
  const uint64_t x = w ^ (0x0101010101010101 * c);
  return ~(((x & kLow) + kLow) | x) & ~kLow;
}

// The bytes of eight that the plain way below cannot fold: those from 0x80 on, TABs, runs
// of spaces, and a space in front when it would lead the text or follow a blank.
uint64_t BytesToFoldOneByOne(uint64_t w, bool space_in_front_kept) {
  const uint64_t spaces = BytesEqual(w, ' ');
  const uint64_t runs = spaces & (spaces >> 8);
  return (w & 0x8080808080808080) | BytesEqual(w, '\t') | runs | (runs << 8) |
         (space_in_front_kept ? 0 : spaces & 0xFF);
}

// Eight ASCII bytes with A..Z in lower case.
uint64_t LowerAscii(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const uint64_t from_a = w + kOnes * (0x80 - 'A');
  const uint64_t past_z = w + kOnes * (0x80 - 'Z' - 1);
  return w | ((from_a & ~past_z & (kOnes * 0x80)) >> 2);
}

void AppendFolded(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size());  // the folded text is never longer
  char* const first = out.data() + start;
  char* to = first;
  bool blank = false;
  const auto fold_one = [&](char ch) {
    const unsigned char f = kFold.folded[static_cast<unsigned char>(ch)];
    if (f == 0 && ch != '\0') {
      blank = true;
      return;
    }
    if (blank && to != first) *to++ = ' ';
    blank = false;
    *to++ = static_cast<char>(f);
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  // Eight bytes at a time where they are plain ASCII with single spaces, else one by one up
  // to the last byte that was not.
  while (end - p >= 8) {
    uint64_t w = 0;
    std::memcpy(&w, p, 8);
    const uint64_t odd = BytesToFoldOneByOne(w, !blank && to != first);
    if (odd != 0) {
      const char* const stop = p + (63 - __builtin_clzll(odd)) / 8 + 1;
      while (p < stop) fold_one(*p++);
      continue;
    }
    if (blank && to != first) *to++ = ' ';
    w = LowerAscii(w);
    std::memcpy(to, &w, 8);
    blank = (w >> 56) == ' ';  // a space at the end waits for what follows it
    to += blank ? 7 : 8;
    p += 8;
  }
  while (p < end) fold_one(*p++);
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace

std::string FoldForComparison(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  AppendFolded(folded, text);
  return folded;
}

std::string DuplicateKey(std::string_view titel, std::string_view herausgeber) {
  std::string key;
  DuplicateKeyInto(key, titel, herausgeber);
  return key;
}

void DuplicateKeyInto(std::string& key, std::string_view titel, std::string_view herausgeber) {
  key.clear();
  AppendFolded(key, titel);
  key += '\x01';  // no text holds it, so "a b" | "c" and "a" | "b c" stay apart
  AppendFolded(key, herausgeber);
}

}  // namespace musik
