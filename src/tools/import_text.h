// The text of an input file as code page 1252, read piece by piece: the encoding found from
// its first bytes (UTF-16 with its mark, UTF-8 with or without one, else code page 1252),
// characters the code page lacks transliterated, every line end made one LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace musik {

// Gives up to `size` bytes of the input into `buffer`; 0 at its end.
using ByteReader = std::function<std::size_t(char* buffer, std::size_t size)>;

// Reads a file descriptor to its end (a pipe, a FIFO, a /proc file alike); errors are IoError.
ByteReader ReadDescriptor(int fd);
// Reads the bytes of a string (which must outlive the reader).
ByteReader ReadString(std::string_view bytes);

// The code page 1252 byte for a code point, or a plain letter or sign that stands for it
// ("ř" gives "r", "ł" gives "l", "‐" gives "-"), or '?' when there is none. `exact` tells whether the
// code page holds the character itself.
char Cp1252OrTransliterated(char32_t code_point, bool& exact);

// The encodings an input is read in.
enum class TextEncoding { kDetect, kUtf8, kCp1252, kUtf16Le, kUtf16Be };

class ImportText {
 public:
  // `encoding` kDetect finds it from the first bytes; any other reads the text in it (a byte
  // order mark of that encoding is still skipped).
  explicit ImportText(ByteReader read, TextEncoding encoding = TextEncoding::kDetect);

  // Appends the next piece of the text to `out`; false once the input is read to its end.
  // Line ends CR LF, CR CR LF and a lone CR are given as one LF.
  bool Fill(std::string& out);

  // Characters that the code page lacks, transliterated or given as '?', so far.
  long replaced() const { return replaced_; }
  // The lines (counting from 1) on which bytes that are not UTF-8 were replaced by '?' in a
  // file read as UTF-8, each line once.
  const std::vector<int>& bad_byte_lines() const { return bad_byte_lines_; }
  // Whether the first line ended with LF alone (as in files written for other programs).
  bool first_line_end_is_lf() const { return first_lf_only_; }
  // The encoding the text is read in: the one given, or the one found so far (UTF-8 while
  // nothing but ASCII was read).
  TextEncoding encoding() const;

 private:
  enum class Encoding { kUndecided, kUtf8, kCp1252, kUtf16Le, kUtf16Be };
  std::size_t Pull();
  void Decide(std::string_view sample);
  void Emit(char c);
  void EmitPlain(std::string_view bytes);
  void FlushLineEnds();
  void EmitCodePoint(char32_t cp);
  void BadByte();
  void DecodeUtf8(bool at_end);
  void DecodeUtf16(bool at_end);

  ByteReader read_;
  Encoding encoding_ = Encoding::kUndecided;
  bool forced_ = false;
  std::string raw_;       // bytes read and not yet decoded
  std::string* out_ = nullptr;
  bool at_end_ = false;
  bool started_ = false;
  int pending_cr_ = 0;    // CRs seen and not yet given as line ends
  int line_ = 1;          // the line the next character is on
  bool first_line_seen_ = false;
  bool first_lf_only_ = false;
  long replaced_ = 0;
  std::vector<int> bad_byte_lines_;
};

}  // namespace musik
