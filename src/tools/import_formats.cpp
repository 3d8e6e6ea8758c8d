/*
 * Turns the rows of a delimited file into record cards. ChooseFormat compares the header with the
 * known column sets and builds the mapper of the format that fits, whose constructor may look up
 * its columns through Columns and so mark them as used. For each row the mapper's Map either hands
 * finished fields to CardMaker::Add or starts a card with Begin and fills it through Set, SetNote
 * and SetTracks. CardMaker holds that one card and reuses it, so a Finish has to follow the last
 * row. Field texts are handled as code page 1252 bytes, while warnings and the column names in
 * them are UTF-8.
 */
#include "tools/import_formats.h"

#include <algorithm>
#include <initializer_list>

#include "store/cp1252.h"
#include "tools/field_names.h"

namespace musik {
namespace {

// Cuts only blanks and tabs. The result points into the caller's text, which must outlive it.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  // An empty text is no number, though std::all_of alone would say yes to it.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The parts of a text between the separators.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
  // The pieces are views into `text`. There is at least one, even for an empty text, and empty
  // ones are kept: "a,,b" gives "a", "", "b" and "a," gives "a", "".
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// The seconds of "m:ss" or "h:mm:ss".
std::optional<long> SecondsOf(std::string_view time) {
  const std::vector<std::string_view> parts = Pieces(Trimmed(time), ':');
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  long seconds = 0;
  for (std::string_view p : parts) {
    // At most four digits a part keep std::stol and the sum far inside a long; "12345:00" is
    // refused.
    if (!AllDigits(p) || p.size() > 4) return std::nullopt;
    // Each part moves the earlier ones up by sixty: "1:02:03" runs through 1 and 62 to 3723. Parts
    // above 59 are accepted, so "75:10" gives 4510.
    seconds = seconds * 60 + std::stol(std::string(p));
  }
  return seconds;
}

}  // namespace

std::string ArtOfFormat(std::string_view format) {
  // The tokens are looked at from left to right and the first known carrier decides, so "LP, Album
  // + CD" gives "LP".
  for (std::string_view part : Pieces(format, ',')) {
    for (std::string_view token : Pieces(part, '+')) {
      token = Trimmed(token);
      const std::size_t x = token.find('x');
      // A count before the 'x' is dropped, "2xLP" becoming "LP". In "Box Set" the 'x' follows
      // "Bo", which is no number, and the token stays whole.
      if (x != std::string_view::npos && AllDigits(token.substr(0, x))) token = Trimmed(token.substr(x + 1));
      if (token == "CD" || token == "CDr" || token == "SACD" || token == "HDCD") return "CD";
      if (token == "Cass" || token == "Cassette") return "MC";
      if (token == "LP" || token == "Vinyl" || token == "7\"" || token == "10\"" || token == "12\"" ||
          token.starts_with("Flexi")) {
        return "LP";
      }
    }
  }
  return "";
}

std::string ArtOfMedium(std::string_view medium) {
  medium = Trimmed(medium);
  // The whole text has to match, in this upper and lower case. A medium that gets no answer here
  // is kept in the Bemerkung by the collection manager's mapper.
  if (medium == "Compact Disc" || medium == "CD") return "CD";
  if (medium == "Cassette" || medium == "Kassette" || medium == "MC") return "MC";
  if (medium == "Vinyl" || medium == "Schallplatte" || medium == "LP") return "LP";
  return "";
}

std::string RatingWord(std::string_view rating) {
  // In code page 1252 bytes like the other card texts, not in UTF-8 like the warnings.
  static constexpr const char* kWords[] = {"schwach", "mittelm\xE4\xDFig", "gut", "sehr gut", "hervorragend"};
  const std::string_view r = Trimmed(rating);
  if (r.empty() || r == "0") return "";
  // The index is the digit less one: "4" takes kWords[3], "sehr gut". A longer text such as "4.5"
  // falls through and is returned untrimmed.
  if (r.size() == 1 && r[0] >= '1' && r[0] <= '5') return kWords[r[0] - '1'];
  return std::string(rating);
}

std::optional<std::string> YearOf(std::string_view date) {
  const std::string_view d = Trimmed(date);
  // Nothing but zeros means no year, which is an empty answer and not nullopt, since nullopt makes
  // SetYear store the text itself.
  if (d.empty() || std::all_of(d.begin(), d.end(), [](char c) { return c == '0'; })) return "";
  // The first run of exactly four digits that is not all zeros.
  for (std::size_t i = 0; i < d.size();) {
    // Runs of another length are passed over whole: in "24.07.2015" the 24 and the 07 are skipped
    // and 2015 is taken, while "20150724" names no year because its run has eight digits.
    std::size_t j = i;
    while (j < d.size() && d[j] >= '0' && d[j] <= '9') ++j;
    if (j - i == 4) return d.substr(i, 4) == "0000" ? "" : std::string(d.substr(i, 4));
    // When no digit stood at i, j has not moved, and without the step of one the loop would stay
    // in place.
    i = j == i ? i + 1 : j;
  }
  return std::nullopt;
}

std::string DurationText(long seconds) {
  char text[32];
  // 3723 seconds split into 3723 / 3600 = 1, 3723 / 60 % 60 = 2 and 3723 % 60 = 3, written
  // "1:02:03"; 245 seconds give "4:05".
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

void CardMaker::Warn(int line, const std::string& text) { warnings.emplace_back(line, text); }

ImportedCard& CardMaker::Begin(int line) {
  // The card of the row before has to go out first, as card_ is overwritten below. A reference
  // returned by an earlier Begin then refers to the new card.
  Finish();
  card_.line = line;
  card_.card.marked = 0;
  // Emptied by hand because the card is reused: a field the mapper does not set would otherwise
  // show the text of an earlier row.
  for (std::string& field : card_.card.fields) field.clear();
  card_.tracks.clear();
  card_.release_id.clear();
  pending_ = true;
  return card_;
}

void CardMaker::Finish() {
  // The flag lets a card out once, so a second Finish, or one before the first Begin, adds
  // nothing.
  if (pending_) out_.cards.Add(card_);
  pending_ = false;
}

void CardMaker::Add(int line, std::span<const std::string_view> fields) {
  // A card still open is put out before this one, which keeps the cards in the order of their
  // rows.
  Finish();
  out_.cards.Add(line, fields);
}

void CardMaker::Set(ImportedCard& c, CardField field, std::string_view text) {
  const std::size_t capacity = CardFieldLayout(field).capacity;
  // The usual text goes straight into the field; only one that has a line break or is too long
  // needs a copy to work on.
  if (text.size() <= capacity && text.find('\n') == std::string_view::npos) {
    c.card[field].assign(text);
    return;
  }
  std::string value(text);
  if (value.find('\n') != std::string::npos) {
    std::string joined;
    for (char ch : value) {
      if (ch != '\n') joined += ch;
      else joined += field == CardField::Bemerkung ? "\r\n" : " ";
    }
    value = std::move(joined);
  }
  // Measured after the line breaks are replaced, because a CR LF takes two places of the capacity.
  if (value.size() > capacity) {
    Warn(c.line, std::string(kCardFieldNames[static_cast<std::size_t>(field)]) + " auf " + std::to_string(capacity) +
                     " Zeichen gek\u00fcrzt");
    value.resize(capacity);
  }
  c.card[field] = std::move(value);
}

void CardMaker::SetNote(ImportedCard& c, const std::vector<NotePart>& parts) {
  constexpr std::size_t kCapacity = 200;
  std::string note;
  std::string lost;
  for (const NotePart& part : parts) {
    if (part.text.empty()) continue;
    if (!note.empty()) note += "; ";
    // The note grows uncut in this loop, so once a part ends past the limit every later non-empty
    // one is named too. A first part of 190 characters followed by "2xCD, Comp" makes 190 + 2 + 10
    // = 202: the second is named, although eight of its ten characters are kept.
    note += part.text;
    // Line breaks are stored as CR LF, one character more each.
    const auto stored = note.size() + static_cast<std::size_t>(std::count(note.begin(), note.end(), '\n'));
    if (stored > kCapacity) lost += (lost.empty() ? "" : ", ") + part.name;
  }
  if (!lost.empty()) {
    Warn(c.line, "Bemerkung auf 200 Zeichen gek\u00fcrzt, nicht (ganz) \u00fcbernommen: " + lost);
  }
  std::string stored;
  for (char ch : note) {
    if (ch == '\n') stored += '\r';
    stored += ch;
  }
  if (stored.size() > kCapacity) stored.resize(kCapacity);
  if (!stored.empty() && stored.back() == '\r') stored.pop_back();  // no half line break
  // Stored directly and not through Set, which would put another CR before each LF of the finished
  // pairs.
  c.card[CardField::Bemerkung] = std::move(stored);
}

// Each row is read from its end, since a title may hold colons itself: first the time is taken
// off, then the performer, and what is left is the title. "Song:Band:3:45" gives the time "3:45"
// with 225 seconds, the performer "Band" and the title "Song". The tracks are appended to
// c.tracks, so what is there already counts towards the limit.
void CardMaker::SetTracks(ImportedCard& c, std::string_view table) {
  if (Trimmed(table).empty()) return;
  int cut_titles = 0;
  int cut_performers = 0;
  bool dropped = false;
  long seconds = 0;
  bool timed = false;
  for (std::string_view row : Pieces(table, '|')) {
    if (Trimmed(row).empty()) continue;
    std::vector<std::string_view> parts = Pieces(row, ':');
    std::string time;
    // The time from the end: "m:ss", or "h:mm:ss" when three numbers close a row that also
    // has a title and a performer.
    const auto number = [&](std::size_t from_end) { return AllDigits(Trimmed(parts[parts.size() - from_end])); };
    std::size_t time_parts = 0;
    // The least numbers of parts leave something for the title once the time is removed: five less
    // three, or three less two.
    if (parts.size() >= 5 && number(1) && number(2) && number(3)) time_parts = 3;
    else if (parts.size() >= 3 && number(1) && number(2)) time_parts = 2;
    if (time_parts > 0) {
      std::string text;
      for (std::size_t k = parts.size() - time_parts; k < parts.size(); ++k) {
        // Trimmed one by one, because SecondsOf trims only the outer ends: "3 : 45" becomes "3:45"
        // here.
        text += (text.empty() ? "" : ":") + std::string(Trimmed(parts[k]));
      }
      const std::optional<long> s = SecondsOf(text);
      // With an hour, "1:02:03" is 3723 seconds, and the track gets 3723 / 60 = 62 and the last
      // two characters of the text: "62:03".
      if (s) {
        seconds += *s;
        timed = true;
        // Past an hour a track's time is given in minutes, which its five characters hold.
        time = time_parts == 3 ? std::to_string(*s / 60) + ":" + text.substr(text.size() - 2) : text;
      } else {
        // A time that SecondsOf refuses, such as one with a part of five digits, stays as it is
        // written and is left out of the sum.
        time = text;
      }
      parts.resize(parts.size() - time_parts);
    }
    std::string_view performer;
    // A single part left over is the title, and the row then has no performer.
    if (parts.size() >= 2) {
      performer = Trimmed(parts.back());
      parts.pop_back();
    }
    // The parts are views into `row`, so the end of the last one left marks where the title stops.
    // Cutting the row there keeps the colons inside a title: "Act 1: Finale:Band:3:45" gives "Act
    // 1: Finale".
    const auto title_end = static_cast<std::size_t>(parts.back().data() + parts.back().size() - row.data());
    const std::string_view title = Trimmed(row.substr(0, title_end));
    if (c.tracks.size() == TrackListRecord::kMaxRows) {
      dropped = true;
      // Not a break: this row's time is in the sum already, and the times of the rows after it
      // still have to be added.
      continue;
    }
    // Counted here and told once after the loop, so a long table does not bring a warning for each
    // title.
    cut_titles += title.size() > TrackListRecord::kTitleCapacity ? 1 : 0;
    cut_performers += performer.size() > TrackListRecord::kPerformerCapacity ? 1 : 0;
    if (time.size() > TrackListRecord::kTimeCapacity) {
      // The row number comes from the tracks taken so far, so blank rows of the table are not
      // counted in it.
      Warn(c.line, "Titelverzeichnis Zeile " + std::to_string(c.tracks.size() + 1) + ", Zeit auf 5 Zeichen gek\u00fcrzt");
    }
    c.tracks.push_back({CutText(title, TrackListRecord::kTitleCapacity),
                        CutText(performer, TrackListRecord::kPerformerCapacity),
                        CutText(time, TrackListRecord::kTimeCapacity)});
  }
  const auto counted = [](int n, const char* what) {
    return std::to_string(n) + " " + what + " im Titelverzeichnis auf 25 Zeichen gek\u00fcrzt";
  };
  if (cut_titles > 0) Warn(c.line, counted(cut_titles, "Titel"));
  if (cut_performers > 0) Warn(c.line, counted(cut_performers, cut_performers == 1 ? "Interpret" : "Interpreten"));
  if (dropped) Warn(c.line, "nur die ersten 100 Titel \u00fcbernommen");
  // A duration already on the card wins, and a table without a readable time leaves the field
  // empty instead of "0:00".
  if (timed && c.card[CardField::Gesamtdauer].empty()) Set(c, CardField::Gesamtdauer, DurationText(seconds));
}

namespace {

// The column of each name of the header, and the columns asked for.
class Columns {
 public:
  // The header is held by reference and must outlive this object.
  explicit Columns(const std::vector<std::string>& header) : header_(header), used_(header.size(), false) {}
  // The names are the outer loop, so an earlier name wins wherever its column stands. Of two
  // columns with the same name the first is taken; the second stays unmarked and is listed by
  // Unused.
  std::optional<std::size_t> Find(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
      for (std::size_t i = 0; i < header_.size(); ++i) {
        if (Trimmed(header_[i]) == name) {
          used_[i] = true;
          return i;
        }
      }
    }
    return std::nullopt;
  }
  // Does not mark the column, so ChooseFormat can test for a format without changing what Unused
  // gives.
  bool Has(std::string_view name) const {
    return std::any_of(header_.begin(), header_.end(), [&](const std::string& h) { return Trimmed(h) == name; });
  }
  std::string Name(std::optional<std::size_t> column) const {
    return column ? Cp1252ToUtf8(Trimmed(header_[*column])) : std::string();
  }
  std::vector<std::string> Unused() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header_.size(); ++i) {
      if (!used_[i] && !Trimmed(header_[i]).empty()) names.push_back(Cp1252ToUtf8(header_[i]));
    }
    return names;
  }

 private:
  const std::vector<std::string>& header_;
  std::vector<bool> used_;
};

std::string_view FieldOf(const DelimitedRow& row, std::optional<std::size_t> column) {
  // A row may be shorter than its header, so a missing field reads as empty, just like a missing
  // column. The view points into `row`.
  if (!column || *column >= row.fields.size()) return {};
  return row.fields[*column];
}

std::string Labelled(const char* label, std::string_view text) {
  text = Trimmed(text);
  // The label appears only with a text behind it, so that SetNote leaves the part out when the
  // field is blank.
  return text.empty() ? std::string() : label + std::string(text);
}

// Yes for a set flag of the collection manager ("true", "Ja", "1", a name), no for an empty
// one or "false"/"nein"/"0".
bool FlagSet(std::string_view text) {
  const std::string folded = [&] {
    std::string s(Trimmed(text));
    // std::tolower is undefined for negative values, which bytes above 0x7F have where char is
    // signed; hence the cast.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }();
  return !(folded.empty() || folded == "false" || folded == "no" || folded == "nein" || folded == "0" ||
           folded == "falsch");
}

void SetYear(CardMaker& maker, ImportedCard& c, std::string_view text) {
  const std::optional<std::string> year = YearOf(text);
  // An empty year is stored as empty. Only nullopt brings in the text itself, which Set cuts with
  // a warning if it is too long.
  maker.Set(c, CardField::Jahr, year ? *year : std::string(text));
}

// An artist of the online record database without its " (N)" that tells equal names apart
// and without the "*" that marks a variant of the name.
std::string_view PlainArtist(std::string_view artist) {
  // Taking off one ending can bare the other: "Name* (2)" loses " (2)" in the first pass and the
  // "*" in the second. Each change shortens the text, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    artist = Trimmed(artist);
    if (!artist.empty() && artist.back() == '*') {
      artist.remove_suffix(1);
      changed = true;
    }
    const std::size_t open = artist.rfind(" (");
    // The closing bracket puts the end at least three characters after `open`, so the subtraction
    // cannot wrap. "Name (2)" leaves 8 - 4 - 3 = 1 digit to test, while "Name (live)" stays as it
    // is.
    if (open != std::string_view::npos && artist.back() == ')' &&
        AllDigits(artist.substr(open + 2, artist.size() - open - 3))) {
      artist = artist.substr(0, open);
      changed = true;
    }
  }
  return artist;
}

// The own export: eight fields, split as the export dialog writes them (with CR LF: plainly,
// or a quoted text as it is); a row that is not eight fields that way is tried with the CSV
// rules. A file with LF alone was written for other programs (quotes doubled, a field quoted
// when it holds a separator): the other way round.
class OwnExportMapper : public RowMapper {
 public:
  OwnExportMapper(char separator, bool quoted, bool lf_only)
      : separator_(separator),
        first_(lf_only ? QuoteRules::kCsv : quoted ? QuoteRules::kOwnExport : QuoteRules::kNone),
        second_(!lf_only ? QuoteRules::kCsv : quoted ? QuoteRules::kOwnExport : QuoteRules::kNone) {}
  // The line has to come whole in fields[0], because Map chooses the quote rules row by row.
  bool SplitsRows() const override { return false; }

  void Map(const DelimitedRow& line, CardMaker& maker) override {
    const std::string_view text = line.fields[0];
    // Nothing has reached `maker` when this returns false, so the row can start afresh below.
    if (MapPlainRow(line.line, text, maker)) return;
    std::vector<std::string>& f = fields_;
    const bool fits = SplitFields(text, separator_, first_, f) && f.size() == 8;
    // Without a quote the other rules would split the row in the same way, and a second try could
    // change nothing.
    if (!fits && second_ != first_ && text.find('"') != std::string_view::npos) {
      // The second try overwrites the fields. When it does not give eight either, the first split
      // is made again, for the count in the warning and for the card.
      if (!SplitFields(text, separator_, second_, f) || f.size() != 8) SplitFields(text, separator_, first_, f);
    }
    ImportedCard& c = maker.Begin(line.line);
    if (f.size() > 8) {
      const char* name = separator_ == ',' ? "Komma" : separator_ == ';' ? "Semikolon" : "TAB";
      maker.Warn(line.line, std::to_string(f.size()) + " statt 8 Felder; " + name + " im Feld?");
      Rejoin(f);
    } else if (f.size() < 8) {
      maker.Warn(line.line, std::to_string(f.size()) + " statt 8 Felder");
    }
    // Relies on the first eight CardField values standing in the column order of the export. A
    // short row leaves its last fields empty, as Begin cleared them.
    for (std::size_t k = 0; k < 8 && k < f.size(); ++k) maker.Set(c, static_cast<CardField>(k), f[k]);
  }

 private:
  // A row of eight fields split at the separator, as every rule splits a row without quotes,
  // none of them too long: taken without copying them first. False for any other row.
  bool MapPlainRow(int line, std::string_view text, CardMaker& maker) const {
    // Under kNone a quote is an ordinary character, so it does not rule out the quick way.
    if (first_ != QuoteRules::kNone && text.find('"') != std::string_view::npos) return false;
    std::string_view f[8];
    std::size_t start = 0;
    for (std::size_t k = 0; k < 7; ++k) {
      // Seven separators have to be found. One fewer means too few fields, another one in the last
      // field too many, and both are left to Map.
      const std::size_t end = text.find(separator_, start);
      if (end == std::string_view::npos) return false;
      f[k] = text.substr(start, end - start);
      start = end + 1;
    }
    f[7] = text.substr(start);
    if (f[7].find(separator_) != std::string_view::npos) return false;
    for (std::size_t k = 0; k < 8; ++k) {
      if (f[k].size() > kCardFieldLayouts[k].capacity) return false;  // cut, with a warning
    }
    maker.Add(line, f);
    return true;
  }

  // Eight fields from more, in their order and none dropped: a price split at its decimal
  // comma ("12" "99" before the Dauer) is joined again, then the surplus goes to the Titel.
  void Rejoin(std::vector<std::string>& f) const {
    const std::size_t n = f.size();
    // Nine fields ending in "12", "99", "45:00" get f[6] = "12,99" and are eight again. Map calls
    // this with more than eight fields, so n - 3 is a valid index.
    if (separator_ == ',' && AllDigits(f[n - 3]) && f[n - 2].size() == 2 && AllDigits(f[n - 2])) {
      f[n - 3] += "," + f[n - 2];
      f.erase(f.begin() + static_cast<std::ptrdiff_t>(n - 2));
    }
    while (f.size() > 8) {
      // A Titel that came as "One" and " Two" becomes "One, Two" again: the separator is put back
      // and the blank was never trimmed.
      f[0] += separator_ + f[1];
      f.erase(f.begin() + 1);
    }
  }

  char separator_;
  QuoteRules first_;   // the rules the file was most likely written with
  QuoteRules second_;  // tried when those do not give eight fields
  std::vector<std::string> fields_;
};

// Maps a row of the online record database. The artist goes to the Herausgeber, while the label
// joins the Bemerkung. The format is used twice: its carrier gives the Art, and its whole text is
// kept in the Bemerkung.
class RecordDatabaseMapper : public RowMapper {
 public:
  explicit RecordDatabaseMapper(Columns& c)
      : catalog_(c.Find({"Catalog#"})), artist_(c.Find({"Artist"})), title_(c.Find({"Title"})),
        label_(c.Find({"Label"})), format_(c.Find({"Format"})), rating_(c.Find({"Rating"})),
        released_(c.Find({"Released"})), release_id_(c.Find({"release_id"})), added_(c.Find({"Date Added"})),
        media_(c.Find({"Collection Media Condition"})), sleeve_(c.Find({"Collection Sleeve Condition"})),
        notes_(c.Find({"Collection Notes"})), names_{c.Name(notes_), c.Name(format_), c.Name(label_),
                                                     c.Name(catalog_), c.Name(media_), c.Name(sleeve_),
                                                     c.Name(added_), c.Name(release_id_)} {}

  void Map(const DelimitedRow& row, CardMaker& maker) override {
    ImportedCard& c = maker.Begin(row.line);
    maker.Set(c, CardField::Titel, FieldOf(row, title_));
    maker.Set(c, CardField::Herausgeber, PlainArtist(FieldOf(row, artist_)));
    maker.Set(c, CardField::Bewertung, RatingWord(FieldOf(row, rating_)));
    SetYear(maker, c, FieldOf(row, released_));
    const std::string_view format = FieldOf(row, format_);
    maker.Set(c, CardField::Art, ArtOfFormat(format));
    // Also kept apart from the Bemerkung, where it stands last and is the first to be lost when
    // the room runs out.
    c.release_id = std::string(Trimmed(FieldOf(row, release_id_)));
    // The order decides what survives the 200 characters, so the collection's own notes come
    // first. Each name must stand beside the text of its column, as SetNote puts it into the
    // warning.
    maker.SetNote(c, {{names_[0], std::string(Trimmed(FieldOf(row, notes_)))},
                      {names_[1], std::string(Trimmed(format))},
                      {names_[2], Labelled("Label: ", FieldOf(row, label_))},
                      {names_[3], Labelled("Kat.-Nr. ", FieldOf(row, catalog_))},
                      {names_[4], Labelled("Medium: ", FieldOf(row, media_))},
                      {names_[5], Labelled("H\xFClle: ", FieldOf(row, sleeve_))},
                      {names_[6], Labelled("Erfasst: ", FieldOf(row, added_))},
                      {names_[7], Labelled("release_id ", c.release_id)}});
  }

 private:
  std::optional<std::size_t> catalog_, artist_, title_, label_, format_, rating_, released_, release_id_, added_,
      media_, sleeve_, notes_;
  // Declared after the columns, because members are initialised in the order of their declaration
  // and these names are looked up through the columns.
  std::string names_[8];
};

// The collection manager's CSV, with English or German column names.
class CollectionManagerMapper : public RowMapper {
 public:
  // In this format "Titel" names the list of tracks; the card's Titel comes from "Album".
  explicit CollectionManagerMapper(Columns& c)
      : album_(c.Find({"Album"})), medium_(c.Find({"Medium"})), artist_(c.Find({"Artist", "K\xFCnstler"})),
        label_(c.Find({"Label", "Herausgeber"})), year_(c.Find({"Year", "Jahr", "Erscheinungsjahr"})),
        genre_(c.Find({"Genre", "Gattung"})), tracks_(c.Find({"Tracks", "Titel", "Titelliste"})),
        rating_(c.Find({"Rating", "Bewertung"})), price_(c.Find({"Purchase Price", "Kaufpreis", "Preis"})),
        comments_(c.Find({"Comments", "Kommentare", "Kommentar"})),
        loaned_(c.Find({"Loaned", "Ausgeliehen", "Verliehen"})), gift_(c.Find({"Gift", "Geschenk"})),
        keywords_(c.Find({"Keywords", "Stichw\xF6rter", "Schlagw\xF6rter"})),
        bought_(c.Find({"Purchase Date", "Kaufdatum"})),
        created_(c.Find({"Date Created", "Erstellt", "Erstellungsdatum", "Hinzugef\xFCgt"})),
        names_{c.Name(comments_), c.Name(medium_), c.Name(label_), c.Name(loaned_), c.Name(gift_),
               c.Name(keywords_), c.Name(bought_), c.Name(created_)} {}

  void Map(const DelimitedRow& row, CardMaker& maker) override {
    ImportedCard& c = maker.Begin(row.line);
    maker.Set(c, CardField::Titel, FieldOf(row, album_));
    maker.Set(c, CardField::Herausgeber, FieldOf(row, artist_));
    maker.Set(c, CardField::Klassifizierung, FieldOf(row, genre_));
    maker.Set(c, CardField::Bewertung, RatingWord(FieldOf(row, rating_)));
    SetYear(maker, c, FieldOf(row, year_));
    const std::string_view medium = Trimmed(FieldOf(row, medium_));
    const std::string art = ArtOfMedium(medium);
    maker.Set(c, CardField::Art, art);
    maker.Set(c, CardField::Preis, FieldOf(row, price_));
    // May set the Gesamtdauer too, which this mapper takes from no column and which is still empty
    // from Begin.
    maker.SetTracks(c, FieldOf(row, tracks_));
    // The medium is kept in the Bemerkung when the Art cannot tell it.
    maker.SetNote(c, {{names_[0], std::string(Trimmed(FieldOf(row, comments_)))},
                      {names_[1], art.empty() ? std::string(medium) : std::string()},
                      {names_[2], Labelled("Label: ", FieldOf(row, label_))},
                      {names_[3], FlagSet(FieldOf(row, loaned_)) ? "verliehen" : ""},
                      {names_[4], FlagSet(FieldOf(row, gift_)) ? "Geschenk" : ""},
                      {names_[5], Labelled("Stichw\xF6rter: ", FieldOf(row, keywords_))},
                      {names_[6], Labelled("Gekauft: ", FieldOf(row, bought_))},
                      {names_[7], Labelled("Erfasst: ", FieldOf(row, created_))}});
  }

 private:
  std::optional<std::size_t> album_, medium_, artist_, label_, year_, genre_, tracks_, rating_, price_, comments_,
      loaned_, gift_, keywords_, bought_, created_;
  // The index is the place in the list given to SetNote, so the two lists have to change together.
  std::string names_[8];
};

// In the order of the card's first eight fields, which OwnExportMapper fills by position.
constexpr std::string_view kOwnColumns[] = {"Titel", "Herausgeber", "Klassifizierung", "Bew",
                                            "Jahr",  "Art",         "Preis",           "Dauer"};

}  // namespace

std::optional<FormatChoice> ChooseFormat(const std::vector<std::string>& header, char separator, bool quoted_header,
                                         bool lf_only) {
  // Compares the lengths as well, so the own export is taken only with exactly these names in this
  // order, untrimmed. The formats below accept their columns in any order and among others.
  if (std::equal(header.begin(), header.end(), std::begin(kOwnColumns), std::end(kOwnColumns))) {
    return FormatChoice{ImportFormat::kOwnExport, std::make_unique<OwnExportMapper>(separator, quoted_header, lf_only),
                        {}};
  }
  Columns columns(header);
  if (columns.Has("Catalog#") && columns.Has("Artist") && columns.Has("Title")) {
    // The mapper has to be built before Unused is called, as its constructor marks the columns it
    // takes.
    auto mapper = std::make_unique<RecordDatabaseMapper>(columns);
    return FormatChoice{ImportFormat::kRecordDatabase, std::move(mapper), columns.Unused()};
  }
  // Reached only when the test above has failed: a header that also has "Catalog#", "Artist" and
  // "Title" counts as the record database.
  if (columns.Has("Album") && (columns.Has("Artist") || columns.Has("K\xFCnstler"))) {
    auto mapper = std::make_unique<CollectionManagerMapper>(columns);
    return FormatChoice{ImportFormat::kCollectionManager, std::move(mapper), columns.Unused()};
  }
  return std::nullopt;
}

}  // namespace musik
