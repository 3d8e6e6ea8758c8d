#include "tools/utf8_export.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "store/cp1252.h"

namespace musik {
namespace {

// The longest line: every byte of every field at its capacity three bytes in UTF-8 (a doubled
// quote is two), each field in quotes, the separators and the LF.
constexpr std::size_t kMaxUtf8Line = 3 * (50 + 50 + 25 + 25 + 4 + 7 + 8 + 8) + 2 * 8 + 7 + 1;
static_assert(kMaxUtf8Line <= 0xFFFF);

// The UTF-8 bytes of each code page 1252 byte in the low three bytes, their count in the high
// byte (little-endian: the bytes in the order they are written).
const std::array<uint32_t, 256> kUtf8 = [] {
  std::array<uint32_t, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    const std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
    uint32_t code = static_cast<uint32_t>(utf8.size()) << 24;
    for (std::size_t k = 0; k < utf8.size(); ++k) code |= uint32_t{static_cast<unsigned char>(utf8[k])} << (8 * k);
    table[b] = code;
  }
  return table;
}();

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;
// Nonzero when a byte of `word` is `c` times kOnes.
constexpr uint64_t HasByte(uint64_t word, uint64_t c) {
  const uint64_t v = word ^ c;
  return (v - kOnes) & ~v & kHighs;
}

// The field's bytes a word at a time, the bytes past the text as blanks, which decide nothing;
// `test` gets each word and its results are joined.
template <class Test>
uint64_t TestWords(std::string_view text, const Test& test) {
  uint64_t found = 0;
  for (std::size_t i = 0; i < text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);  // inside the card: ExportCopySize
    if (text.size() - i < 8) {
      const uint64_t keep = (uint64_t{1} << (8 * (text.size() - i))) - 1;
      word = (word & keep) | (kOnes * ' ' & ~keep);
    }
    found |= test(word);
  }
  return found;
}

// Puts one field at `at` in UTF-8 with LF for CR LF, in quotes where RFC 4180 needs them (a
// separator, a quote or a line break in it) or the format asks for them, its quotes then
// doubled; returns its end. The bytes that decide it are ASCII, the same in code page 1252.
// A field of printable ASCII without a quote or the separator, as nearly all are, is found
// in one quick test and copied as it stands, in one copy of fixed size; so is any other
// field without a quote, a CR or a byte above 127.
template <CardField kField>
char* PutField(char* at, const uint8_t* card, ExportFormat format) {
  const std::string_view text = CardFieldText(card, kField);
  const uint64_t separator = kOnes * static_cast<unsigned char>(format.separator);
  // A byte below 32 or above 127 (no borrow crosses from a byte of 32 or more), a quote or the
  // separator.
  const uint64_t odd = TestWords(text, [separator](uint64_t word) {
    return (((word - kOnes * 0x20) | word) & kHighs) | HasByte(word, kOnes * '"') | HasByte(word, separator);
  });
  bool quoted = format.quoted;
  uint64_t high = 0;     // a byte above 127
  uint64_t doubled = 0;  // a quote, to be doubled, or a CR, perhaps of a CR LF
  if (odd != 0) {
    uint64_t quote = 0;
    high = TestWords(text, [&](uint64_t word) {
      const uint64_t quotes_or_returns = HasByte(word, kOnes * '"') | HasByte(word, kOnes * '\r');
      doubled |= quotes_or_returns;
      quote |= quotes_or_returns | HasByte(word, separator) | HasByte(word, kOnes * '\n');
      return word & kHighs;
    });
    quoted = quoted || quote != 0;
  }
  if (quoted) *at++ = '"';
  // Each byte's UTF-8 is put in one store of four bytes: the fourth is overwritten or lies
  // past the line.
  const auto put = [&at](unsigned char c) {
    const uint32_t code = kUtf8[c];
    std::memcpy(at, &code, 4);
    at += code >> 24;
  };
  if (doubled != 0) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      if (c == '"') *at++ = '"';  // a field with a quote is always in quotes
      put(c);
    }
  } else if (high != 0) {
    for (const char c : text) put(static_cast<unsigned char>(c));
  } else {
    std::memcpy(at, text.data(), ExportCopySize(kField));
    at += text.size();
  }
  if (quoted) *at++ = '"';
  return at;
}

template <std::size_t... I>
char* PutLine(char* at, const CardView& card, ExportFormat format, std::index_sequence<I...>) {
  const uint8_t* bytes = card.bytes().data();
  const auto column = [&](auto index) {
    if constexpr (decltype(index)::value > 0) *at++ = format.separator;
    at = PutField<kExportedFields[decltype(index)::value]>(at, bytes, format);
  };
  (column(std::integral_constant<std::size_t, I>{}), ...);
  *at++ = '\n';
  return at;
}

void AppendUtf8Line(TextRuns& out, const CardView& card, ExportFormat format) {
  char* const start = out.end();
  char* const end = PutLine(start, card, format, std::make_index_sequence<std::size(kExportedFields)>{});
  out.Extend(static_cast<std::size_t>(end - start));
}

}  // namespace

std::string ExportTextAsUtf8(std::string_view cp1252_text) {
  std::string text;
  text.reserve(cp1252_text.size());
  for (std::size_t i = 0; i < cp1252_text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays.
    if (cp1252_text[i] == '\r' && i + 1 < cp1252_text.size() && cp1252_text[i + 1] == '\n') continue;
    text += cp1252_text[i];
  }
  return Cp1252ToUtf8(text);
}

void ExportDatabaseAsUtf8(const CardDatabase& db, const std::string& target, ExportFormat format) {
  // The column names hold neither a separator nor a quote.
  ExportDatabaseLines(db, target, format,
                      {ExportTextAsUtf8(ExportHeader(format)) + "\n", kMaxUtf8Line, AppendUtf8Line});
}

}  // namespace musik
