/*
 * Reads bytes piece by piece through a ByteReader and gives them out as code page 1252 text with
 * LF line ends. Each Fill pulls a piece into raw_, looks for a byte order mark on the first call
 * and hands the bytes to the decoder of the encoding, whose output passes through Emit or
 * EmitPlain. What a piece cannot settle is carried to the next call: an unfinished character stays
 * in raw_, and trailing CRs are counted in pending_cr_. Without a UTF-16 mark or a chosen
 * encoding, Decide picks UTF-8 or code page 1252 at the first byte above 0x7F.
 */
#include "tools/import_text.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/cp1252.h"
#include "store/io_error.h"

namespace musik {
namespace {

// The most bytes one Pull adds, and so also the most that Decide can look at.
constexpr std::size_t kPiece = 64 * 1024;

// Plain letters for Latin Extended-A, U+0100..U+017F ('?' where none is plain; the letters
// the code page holds itself never get here).
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

// The byte sequences of UTF-8 that are well formed, by their first byte: the length and the
// range of the second byte.
struct Utf8Lead {
  int length;
  unsigned char low;
  unsigned char high;
};
// The narrower second bytes shut out longer spellings of a smaller code point (after E0 and F0),
// the surrogates (after ED) and values above U+10FFFF (after F4). Length 0 stands for a byte that
// cannot begin a sequence.
Utf8Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The length of the well-formed sequence at s[i], 0 when it is not one, -1 when the text
// ends inside it.
int SequenceAt(std::string_view s, std::size_t i) {
  const Utf8Lead lead = LeadOf(static_cast<unsigned char>(s[i]));
  if (lead.length == 0) return 0;
  for (int k = 1; k < lead.length; ++k) {
    // Reached only while the bytes so far fit: E2 82 at the end of the text gives -1, but E2 41
    // gives 0 at once.
    if (i + static_cast<std::size_t>(k) >= s.size()) return -1;
    const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if (k == 1 ? (c < lead.low || c > lead.high) : (c & 0xC0) != 0x80) return 0;
  }
  return lead.length;
}

// The LFs in a text, found by memchr (a piece is mostly long lines).
int CountLineEnds(std::string_view text) {
  int count = 0;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));) {
    ++count;
    p = static_cast<const char*>(nl) + 1;
  }
  return count;
}

}  // namespace

// The descriptor is not closed here. A read broken off by a signal is tried again, other errors
// are thrown, and 0 means the end.
ByteReader ReadDescriptor(int fd) {
  return [fd](char* buffer, std::size_t size) -> std::size_t {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowErrno(errno);
    }
  };
}

// Holds a view, so the bytes must outlive the reader. The position is part of the lambda, and a
// copy of the reader goes on from its own.
ByteReader ReadString(std::string_view bytes) {
  return [bytes, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  };
}

char Cp1252OrTransliterated(char32_t cp, bool& exact) {
  const unsigned char byte = UnicodeToCp1252(cp);
  // A '?' is an exact answer only for '?' itself; for any other code point it means that the code
  // page has no such character.
  exact = byte != '?' || cp == '?';
  if (exact) return static_cast<char>(byte);
  if (cp >= 0x100 && cp <= 0x17F) return kLatinExtendedA[cp - 0x100];
  if (cp >= 0x300 && cp <= 0x36F) return '\0';  // a combining accent: the letter before it stays
  if (cp == 0xFEFF || cp == 0x200B) return '\0';  // marks without a width
  switch (cp) {
    case 0x0218: case 0x015E: return 'S';
    case 0x0219: case 0x015F: return 's';
    case 0x021A: return 'T';
    case 0x021B: return 't';
    case 0x01CD: return 'A';
    case 0x01CE: return 'a';
    case 0x01CF: return 'I';
    case 0x01D0: return 'i';
    case 0x01D1: return 'O';
    case 0x01D2: return 'o';
    case 0x01D3: return 'U';
    case 0x01D4: return 'u';
    case 0x2010: case 0x2011: case 0x2012: case 0x2015: case 0x2212: return '-';
    case 0x201B: case 0x2032: return '\'';
    case 0x201F: case 0x2033: return '"';
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006:
    case 0x2007: case 0x2008: case 0x2009: case 0x200A: case 0x202F: return ' ';
    default: return '?';
  }
}

ImportText::ImportText(ByteReader read, TextEncoding encoding) : read_(std::move(read)) {
  switch (encoding) {
    case TextEncoding::kDetect: break;
    case TextEncoding::kUtf8: encoding_ = Encoding::kUtf8; break;
    case TextEncoding::kCp1252: encoding_ = Encoding::kCp1252; break;
    case TextEncoding::kUtf16Le: encoding_ = Encoding::kUtf16Le; break;
    case TextEncoding::kUtf16Be: encoding_ = Encoding::kUtf16Be; break;
  }
  forced_ = encoding != TextEncoding::kDetect;
}

// A text still undecided after a Fill is reported as UTF-8; it has had only ASCII so far, which
// reads the same in code page 1252.
TextEncoding ImportText::encoding() const {
  switch (encoding_) {
    case Encoding::kCp1252: return TextEncoding::kCp1252;
    case Encoding::kUtf16Le: return TextEncoding::kUtf16Le;
    case Encoding::kUtf16Be: return TextEncoding::kUtf16Be;
    default: return TextEncoding::kUtf8;
  }
}

std::size_t ImportText::Pull() {
  const std::size_t before = raw_.size();
  raw_.resize(before + kPiece);
  std::size_t got = 0;
  // A reader may give fewer bytes than asked, so it is called until the piece is full. Only a read
  // of 0 sets at_end_.
  while (got < kPiece) {
    const std::size_t n = read_(raw_.data() + before + got, kPiece - got);
    if (n == 0) {
      at_end_ = true;
      break;
    }
    got += n;
  }
  raw_.resize(before + got);
  return got;
}

void ImportText::Emit(char c) {
  if (c == '\r') {
    // CRs are held back, two at most, until the next character shows what they were. Before an LF
    // they join it, so CR CR LF is one line end; before anything else each is a line end of its
    // own. With a third CR the oldest can no longer belong to an LF and is put out.
    if (pending_cr_ == 2) {
      out_->push_back('\n');
      ++line_;
      first_line_seen_ = true;
    } else {
      ++pending_cr_;
    }
    return;
  }
  if (c == '\n') {
    // Taken from the first line end only: LF without a CR held before it.
    if (!first_line_seen_) first_lf_only_ = pending_cr_ == 0;
    first_line_seen_ = true;
    pending_cr_ = 0;
    out_->push_back('\n');
    ++line_;
    return;
  }
  FlushLineEnds();
  out_->push_back(c);
}

void ImportText::FlushLineEnds() {
  for (; pending_cr_ > 0; --pending_cr_) {
    out_->push_back('\n');
    ++line_;
    first_line_seen_ = true;
  }
}

void ImportText::EmitPlain(std::string_view bytes) {
  // Runs without CR are taken whole once the first line has ended.
  while (!bytes.empty()) {
    if (pending_cr_ == 0 && first_line_seen_) {
      // Without a CR, find gives npos and the minimum takes all that is left. A CR ends the run
      // and goes through Emit, as do the bytes after it until pending_cr_ is back at 0.
      const std::size_t run = std::min(bytes.size(), bytes.find('\r'));
      const std::string_view taken = bytes.substr(0, run);
      out_->append(taken);
      // The line numbers only name lines with bytes that are not UTF-8, which a text of
      // code page 1252 has none of.
      if (encoding_ != Encoding::kCp1252) line_ += CountLineEnds(taken);
      bytes.remove_prefix(run);
      if (bytes.empty()) return;
    }
    Emit(bytes.front());
    bytes.remove_prefix(1);
  }
}

void ImportText::EmitCodePoint(char32_t cp) {
  if (cp < 0x80) {
    Emit(static_cast<char>(cp));
    return;
  }
  bool exact = true;
  const char c = Cp1252OrTransliterated(cp, exact);
  // Characters that are left out altogether count as replaced too.
  if (!exact) ++replaced_;
  if (c != '\0') Emit(c);
}

void ImportText::BadByte() {
  FlushLineEnds();  // the '?' belongs to the line after them
  // line_ only grows, so comparing with the last entry is enough to list each line once.
  if (bad_byte_lines_.empty() || bad_byte_lines_.back() != line_) bad_byte_lines_.push_back(line_);
  Emit('?');
}

void ImportText::Decide(std::string_view sample) {
  long valid = 0;
  long invalid = 0;
  for (std::size_t i = 0; i < sample.size();) {
    if (static_cast<unsigned char>(sample[i]) < 0x80) {
      ++i;
      continue;
    }
    const int n = SequenceAt(sample, i);
    // A sequence cut off by the end of the sample counts for neither side.
    if (n < 0) break;
    if (n == 0) {
      ++invalid;
      ++i;
    } else {
      ++valid;
      i += static_cast<std::size_t>(n);
    }
  }
  // Stray bytes do not outvote real sequences: three valid and one invalid still mean UTF-8, and
  // the stray one is then reported by BadByte. One valid and four invalid mean code page 1252.
  encoding_ = valid > 0 && valid >= invalid ? Encoding::kUtf8 : Encoding::kCp1252;
}

void ImportText::DecodeUtf8(bool at_end) {
  std::size_t i = 0;
  // A view into raw_, which therefore must not change before the erase at the end.
  const std::string_view s = raw_;
  for (; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      std::size_t end = i + 1;
      while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
      EmitPlain(s.substr(i, end - i));
      i = end;
      continue;
    }
    // Asked only at the first byte above 0x7F, since the ASCII before it is the same either way.
    // The answer holds for the rest of the input.
    if (encoding_ == Encoding::kUndecided) Decide(s.substr(i));
    if (encoding_ == Encoding::kCp1252) {
      EmitPlain(s.substr(i));
      i = s.size();
      break;
    }
    const int n = SequenceAt(s, i);
    if (n < 0 && !at_end) break;  // the rest comes with the next piece
    // Only one byte is passed over, so the next is judged anew: E2 82 at the very end gives two
    // '?'.
    if (n <= 0) {
      BadByte();
      ++i;
      continue;
    }
    // The mask leaves the value bits of the first byte, and each further byte adds six: C3 A4
    // gives 3 << 6 | 0x24 = 0xE4.
    char32_t cp = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    EmitCodePoint(cp);
    i += static_cast<std::size_t>(n);
  }
  raw_.erase(0, i);
}

void ImportText::DecodeUtf16(bool at_end) {
  const bool le = encoding_ == Encoding::kUtf16Le;
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(raw_[i]);
    const auto b = static_cast<unsigned char>(raw_[i + 1]);
    return le ? (a | (b << 8)) : ((a << 8) | b);
  };
  std::size_t i = 0;
  while (i + 2 <= raw_.size()) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The second half of a pair may come with the next piece, so the first half waits in raw_
      // unless the input has ended.
      if (i + 4 > raw_.size()) {
        if (!at_end) break;
        BadByte();
        i += 2;
        continue;
      }
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        EmitCodePoint(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 4;
        continue;
      }
      // Only the lone first half is replaced; the unit after it is decoded on its own.
      BadByte();
      i += 2;
      continue;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      BadByte();
    } else {
      EmitCodePoint(u);
    }
    i += 2;
  }
  // An odd byte at the end of the input is half a unit.
  if (at_end && i < raw_.size()) {
    BadByte();
    i = raw_.size();
  }
  raw_.erase(0, i);
}

// Appends to `out` without clearing it. True can come with nothing appended, as on the first call
// for an empty input, so a caller has to go by the result and not by the length.
bool ImportText::Fill(std::string& out) {
  if (at_end_ && raw_.empty() && pending_cr_ == 0) return false;
  out_ = &out;
  const bool first = !started_;
  started_ = true;
  if (!at_end_) Pull();
  if (first && forced_) {
    // A chosen encoding skips only its own mark (and code page 1252 the UTF-8 one, as found).
    if ((encoding_ == Encoding::kUtf16Le && raw_.starts_with("\xFF\xFE")) ||
        (encoding_ == Encoding::kUtf16Be && raw_.starts_with("\xFE\xFF"))) {
      raw_.erase(0, 2);
    } else if ((encoding_ == Encoding::kUtf8 || encoding_ == Encoding::kCp1252) && raw_.starts_with("\xEF\xBB\xBF")) {
      raw_.erase(0, 3);
    }
  } else if (first) {
    if (raw_.starts_with("\xFF\xFE")) {
      encoding_ = Encoding::kUtf16Le;
      raw_.erase(0, 2);
    } else if (raw_.starts_with("\xFE\xFF")) {
      encoding_ = Encoding::kUtf16Be;
      raw_.erase(0, 2);
    } else if (raw_.starts_with("\xEF\xBB\xBF")) {
      raw_.erase(0, 3);  // the mark says UTF-8, but some programs put it before code page 1252
    }
  }
  if (encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) {
    DecodeUtf16(at_end_);
  } else if (encoding_ == Encoding::kCp1252) {
    EmitPlain(raw_);
    raw_.clear();
  } else {
    DecodeUtf8(at_end_);
  }
  // Only the end of the input settles CRs still held; before that an LF may open the next piece.
  if (at_end_) FlushLineEnds();
  out_ = nullptr;
  return true;
}

}  // namespace musik
