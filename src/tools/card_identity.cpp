#include "tools/card_identity.h"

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
    for (int c = 0; c < 256; ++c) folded[c] = IsBlank(static_cast<unsigned char>(c)) ? 0 : LowerCp1252(static_cast<unsigned char>(c));
  }
};
constexpr FoldTable kFold;

void AppendFolded(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size());  // the folded text is never longer
  char* const first = out.data() + start;
  char* to = first;
  bool blank = false;
  for (const char ch : text) {
    const unsigned char f = kFold.folded[static_cast<unsigned char>(ch)];
    if (f == 0 && ch != '\0') {
      blank = true;
      continue;
    }
    if (blank && to != first) *to++ = ' ';
    blank = false;
    *to++ = static_cast<char>(f);
  }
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
