/*
 * Turns text that arrives in pieces into rows of fields. LineReader buffers what it has fetched,
 * with at_ marking how far that is consumed, and More drops the consumed part before asking for
 * another piece. NextRow joins lines while SplitFields reports an open quote, so a quoted field
 * can hold line breaks. Header and Next advance the same position, so a header must be taken
 * before the first row.
 */
#include "tools/delimited_text.h"

#include <cstring>

namespace musik {

char DetectSeparator(std::string_view header) {
  int counts[3] = {0, 0, 0};
  constexpr char kSeparators[3] = {'\t', ';', ','};
  bool quoted = false;
  for (char c : header) {
    // A doubled quote flips the state twice and changes nothing. In `Titel;"Preis, EUR";Jahr` the
    // comma is skipped and the semicolon wins by 2 to 0.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (int k = 0; k < 3; ++k) counts[k] += c == kSeparators[k] ? 1 : 0;
  }
  int best = 0;
  for (int k = 1; k < 3; ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return kSeparators[best];
}

bool SplitFields(std::string_view text, char separator, QuoteRules rules, std::vector<std::string>& fields) {
  // The strings of an earlier row are reused with their room.
  std::size_t count = 0;
  const auto next_field = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& f = fields[count++];
    f.clear();
    return f;
  };
  const auto done = [&](bool closed) {
    fields.resize(count);
    return closed;
  };
  const std::size_t n = text.size();
  const auto ends_field = [&](std::size_t k) { return k >= n || text[k] == separator; };
  std::size_t i = 0;
  for (;;) {
    std::string& field = next_field();
    if (rules != QuoteRules::kNone && i < n && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = text[i++];
        if (c != '"') {
          field += c;
          continue;
        }
        // i is already past the quote. In `"a""b";c` the first inner quote is kept and, under
        // kCsv, its twin skipped, which gives a"b; the quote before the semicolon closes the
        // field.
        if (ends_field(i)) {
          closed = true;
          break;
        }
        field += '"';
        if (rules == QuoteRules::kCsv && text[i] == '"') ++i;  // two quotes are one
      }
      if (!closed) return done(false);
    }
    // After a closed quote i stands on the separator or at n, so nothing is appended. A text
    // ending in a separator gets one more, empty field.
    const std::size_t end = std::min(n, text.find(separator, i));
    field.append(text.substr(i, end - i));
    if (end >= n) return done(true);
    i = end + 1;
  }
}

bool LineReader::More() {
  if (ended_) return false;
  if (at_ > 0) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t before = buffer_.size();
  // A Fill that succeeds without adding anything is repeated, so true means new text.
  while (buffer_.size() == before) {
    if (!text_.Fill(buffer_)) {
      ended_ = true;
      return false;
    }
  }
  return true;
}

bool LineReader::Header(std::string& line, std::size_t limit) {
  for (;;) {
    const std::size_t nl = buffer_.find('\n', at_);
    if (nl != std::string::npos && nl - at_ <= limit) {
      line.assign(buffer_, at_, nl - at_);
      at_ = nl + 1;
      ++line_;
      return true;
    }
    if (buffer_.size() - at_ > limit) return false;
    if (!More()) {
      if (buffer_.size() == at_) return false;
      line.assign(buffer_, at_, std::string::npos);
      at_ = buffer_.size();
      return true;
    }
  }
}

bool LineReader::Next(std::string& line, int& line_number, bool& cut) {
  line.clear();
  cut = false;
  if (at_ >= buffer_.size() && !More()) return false;
  line_number = line_;
  for (;;) {
    const char* start = buffer_.data() + at_;
    const std::size_t left = buffer_.size() - at_;
    const void* nl = std::memchr(start, '\n', left);
    const std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
    // Once kMaxLine is reached room is 0, but the rest of the line is still consumed, so the next
    // call starts on a new line.
    const std::size_t room = kMaxLine - std::min(kMaxLine, line.size());
    line.append(start, std::min(take, room));
    cut = cut || take > room;
    at_ += take;
    if (nl) {
      ++at_;
      ++line_;
      return true;
    }
    if (!More()) return true;
  }
}

bool LineReader::NextRow(DelimitedRow& row, char separator, QuoteRules rules) {
  std::string text;
  bool cut = false;
  if (!Next(text, row.line, cut)) return false;
  row.cut = cut;
  while (!SplitFields(text, separator, rules, row.fields)) {
    std::string more;
    int line = 0;
    // The length is tested before Next, so no line is taken and then dropped.
    if (text.size() >= kMaxLine || !Next(more, line, cut)) break;  // an unclosed quote: the rest as it is
    row.cut = row.cut || cut;
    text += '\n';
    text += more;
  }
  return true;
}

}  // namespace musik
