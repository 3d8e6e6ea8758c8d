// The rows of the three import formats as cards: which column gives which field, and the
// values put into the card's own form (Art, rating words, year, durations, track lists).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/card_import.h"
#include "tools/delimited_text.h"

namespace musik {

// "CD", "MC" or "LP" for the Format of the online record database ("2xCD, Comp", "7\", Single",
// "Box Set, Comp + 4xCD": the first carrier named), empty for any other ("File", "DVD").
std::string ArtOfFormat(std::string_view format);
// "CD", "MC" or "LP" for the Medium of the collection manager ("Compact Disc", "Kassette",
// "Schallplatte"), empty for any other.
std::string ArtOfMedium(std::string_view medium);
// The rating word for 1..5 ("schwach" .. "hervorragend"), empty for 0 or nothing, else the
// text as it is.
std::string RatingWord(std::string_view rating);
// The year of a date ("2015-07-24", "24.07.2015", "1989"); empty for "0" or nothing; nullopt
// when the text names no year (it is then taken as it is).
std::optional<std::string> YearOf(std::string_view date);
// "m:ss", or "h:mm:ss" from an hour on.
std::string DurationText(long seconds);

// Collects the cards, the warnings and the counts of one input.
class CardMaker {
 public:
  explicit CardMaker(ImportReading& out) : out_(out) {}

  void Warn(int line, const std::string& text);
  // The card of the next row, empty; it is added to the cards at the next Begin or at Finish.
  ImportedCard& Begin(int line);
  void Finish();
  // A card of the first fields.size() fields as they are, each within its capacity and
  // without a line break: added at once.
  void Add(int line, std::span<const std::string_view> fields);
  // Stores a field cut to its capacity, with a warning when it was longer. Line breaks in a
  // field of one line become blanks; in the Bemerkung they are CR LF, as the window keeps them.
  void Set(ImportedCard& c, CardField field, std::string_view text);
  // The Bemerkung from its parts in their order, joined by "; " (empty ones left out); what
  // does not fit is named in one warning.
  struct NotePart {
    std::string name;  // UTF-8, for the warning
    std::string text;
  };
  void SetNote(ImportedCard& c, const std::vector<NotePart>& parts);
  // The track table of the collection manager: "Titel:Interpret:m:ss" rows joined by "|".
  // Also sets the Gesamtdauer to the sum of the times when it is empty.
  void SetTracks(ImportedCard& c, std::string_view table);

  std::vector<std::pair<int, std::string>> warnings;  // line, text (UTF-8)

 private:
  ImportReading& out_;
  ImportedCard card_;  // one card reused for every row: its strings keep their room
  bool pending_ = false;
};

// Maps the rows of one format after its header.
class RowMapper {
 public:
  virtual ~RowMapper() = default;
  virtual void Map(const DelimitedRow& row, CardMaker& maker) = 0;
  // Whether the reader splits the rows with the quote rules of CSV files, or gives each
  // line whole as the one field of its row.
  virtual bool SplitsRows() const { return true; }
};

// The format of a header, its mapper, and the names (UTF-8) of the columns it does not take.
struct FormatChoice {
  ImportFormat format;
  std::unique_ptr<RowMapper> mapper;
  std::vector<std::string> unused_columns;
};
// `quoted_header` tells that the header's fields stood in quotes, `lf_only` that its line
// ended with LF alone.
std::optional<FormatChoice> ChooseFormat(const std::vector<std::string>& header, char separator, bool quoted_header,
                                         bool lf_only);

// The rows after the header line, mapped into cards by `choice`'s mapper: what every reading of
// an input shares (empty rows counted, long rows warned, the warnings in line order).
// `size_hint` is the input's length when it is known.
ImportReading ReadRows(ImportText& text, LineReader& lines, const FormatChoice& choice, char separator,
                       int64_t size_hint);
// Opens the file `path` and reads it to its end with `read` (given the bytes and the file's
// length where it has one), whatever its size says; a folder is "Dateizugriff verweigert".
ImportReading ReadFileWith(const std::string& path,
                           const std::function<ImportReading(const ByteReader&, int64_t size_hint)>& read);

}  // namespace musik
