/*
 * Turns the text of an exported card list into cards and adds them to a card database as one
 * change. ParseImport converts the text to code page 1252, recognises one of three formats by the
 * header and lets the reader for that format fill an ImportReading through a CardMaker, which cuts
 * texts to their capacities and collects the warnings. FindDuplicates compares such cards with the
 * stored ones and leaves the decision to its caller. ImportCards gives the cards consecutive
 * record numbers, shared by the card file and the track list file, and merges their titles into
 * the sorted index. It holds the database's lock from reading the index to the commit, since the
 * record numbers and the merge rest on what it read.
 */
#include "tools/card_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>
#include <optional>
#include <set>
#include <utility>

#include "scan/scan.h"
#include "store/cp1252.h"
#include "store/index.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "tools/field_names.h"
#include "tools/delimited_text.h"

namespace musik {
namespace {

// The column names of the own export, in the order of its fields.
constexpr std::string_view kOwnColumns[] = {"Titel", "Herausgeber", "Klassifizierung", "Bew",
                                            "Jahr",  "Art",         "Preis",           "Dauer"};
// Paired with kOwnColumns by position: ReadOwnExport stores column f of a row in kOwnFields[f], so
// a change to one array needs the same change in the other.
constexpr CardField kOwnFields[] = {CardField::Titel, CardField::Herausgeber, CardField::Klassifizierung,
                                    CardField::Bewertung, CardField::Jahr, CardField::Art, CardField::Preis,
                                    CardField::Gesamtdauer};

// Collects the cards and the warnings of one input.
class CardMaker {
 public:
  explicit CardMaker(ImportReading& out) : out_(out) {}

  void Warn(int line, const std::string& text) {
    out_.warnings.push_back("Zeile " + std::to_string(line) + ": " + text);
  }
  // The reference points into out_.cards and may dangle once a later Begin() makes the vector
  // grow, so a reader finishes one card before it begins the next.
  ImportedCard& Begin(int line) {
    out_.cards.push_back({.line = line, .card = {}, .tracks = {}});
    return out_.cards.back();
  }
  // Stores a field cut to its capacity, with a warning when it was longer.
  void Set(ImportedCard& c, CardField field, std::string_view text) {
    // The capacity comes from the layout of the record, so the card holds what fits into the file
    // and the warning names the real limit.
    const std::size_t capacity = CardFieldLayout(field).capacity;
    if (text.size() > capacity) {
      Warn(c.line, std::string(kCardFieldNames[static_cast<std::size_t>(field)]) + " auf " + std::to_string(capacity) +
                       " Zeichen gekürzt");
    }
    c.card[field] = CutText(text, capacity);
  }
  void AddTrack(ImportedCard& c, std::string_view title, std::string_view performer, std::string_view time) {
    // Keeps a track list within the rows of one TrackListRecord; ImportCards copies the rows into
    // such a record without checking their number again.
    if (c.tracks.size() == TrackListRecord::kMaxRows) {
      if (!dropped_tracks_warned_) Warn(c.line, "nur die ersten 100 Titel übernommen");
      dropped_tracks_warned_ = true;
      return;
    }
    // A track that fits ends the silence after a warning. The first track of the next card does so
    // too, hence each card with too many tracks gets one warning of its own.
    dropped_tracks_warned_ = false;
    // Rows are counted from 1 in the warnings, as in TrackListRecord::row().
    const int r = static_cast<int>(c.tracks.size()) + 1;
    const auto cut = [&](std::string_view text, std::size_t capacity, const char* name) {
      if (text.size() > capacity) {
        Warn(c.line, "Titelverzeichnis Zeile " + std::to_string(r) + ", " + name + " auf " + std::to_string(capacity) +
                         " Zeichen gekürzt");
      }
      return CutText(text, capacity);
    };
    c.tracks.push_back({cut(title, TrackListRecord::kTitleCapacity, "Titel"),
                        cut(performer, TrackListRecord::kPerformerCapacity, "Interpret"),
                        cut(time, TrackListRecord::kTimeCapacity, "Zeit")});
  }

 private:
  ImportReading& out_;
  bool dropped_tracks_warned_ = false;
};

// The column of each name of the header, or nullopt.
class Columns {
 public:
  // Keeps a reference to the header, which must outlive this object.
  explicit Columns(const std::vector<std::string>& header) : header_(header) {}
  // An earlier name in `names` wins over a later one wherever their columns stand; of several
  // columns with the same name the first is taken. The comparison is exact, including case.
  std::optional<std::size_t> Find(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) {
      for (std::size_t i = 0; i < header_.size(); ++i) {
        if (header_[i] == name) return i;
      }
    }
    return std::nullopt;
  }
  bool Has(std::string_view name) const { return Find({name}).has_value(); }

 private:
  const std::vector<std::string>& header_;
};

// A column the header lacks and a row too short to reach it both read as empty text, so the
// readers need no checks of their own. The view points into the row.
std::string_view FieldOf(const DelimitedRow& row, std::optional<std::size_t> column) {
  if (!column || *column >= row.fields.size()) return {};
  return row.fields[*column];
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Empty text is not a number. PlainArtist and CarrierOf rely on this: " ()" stays part of a name,
// and the x of "xCD" is not taken for a multiplier.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Texts joined by "; ", the empty ones left out.
std::string JoinNonEmpty(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += p;
  }
  return joined;
}

// Empty text loses its label as well, so that JoinNonEmpty leaves the whole part out instead of
// showing a label with nothing after it.
std::string Labelled(const char* label, std::string_view text) {
  return text.empty() ? std::string() : label + std::string(text);
}

// Row 0 is the header. A row with too few or too many fields still becomes a card: missing fields
// stay empty, surplus ones are ignored, and a warning gives the number found.
void ReadOwnExport(const std::vector<DelimitedRow>& rows, CardMaker& maker) {
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const DelimitedRow& row = rows[k];
    ImportedCard& c = maker.Begin(row.line);
    if (row.fields.size() != std::size(kOwnFields)) {
      // The 8 in the message and in the comparison stands for the size of kOwnFields and has to
      // change with it.
      maker.Warn(row.line, std::to_string(row.fields.size()) + " statt 8 Feldern" +
                               (row.fields.size() > 8 ? ", die überzähligen werden nicht übernommen" : ""));
    }
    for (std::size_t f = 0; f < std::size(kOwnFields) && f < row.fields.size(); ++f) {
      maker.Set(c, kOwnFields[f], row.fields[f]);
    }
  }
}

// An artist of the online record database without its " (N)" that tells equal names apart
// and without the "*" that marks a variant of the name.
std::string_view PlainArtist(std::string_view artist) {
  // Repeats until nothing more comes off, since the marks can follow each other in either order:
  // "Name (2)*" loses the star and then the number, "Name* (2)" the number first and the star in
  // the next pass.
  for (bool changed = true; changed;) {
    changed = false;
    artist = Trimmed(artist);
    if (!artist.empty() && artist.back() == '*') {
      artist.remove_suffix(1);
      changed = true;
    }
    // For "Name (2)" the space is at 4 and the size is 8, so the text tested is the one character
    // at 6, "2". A name such as "Name (Band)" keeps its brackets, as they do not hold digits
    // alone.
    const std::size_t open = artist.rfind(" (");
    if (open != std::string_view::npos && artist.back() == ')' &&
        AllDigits(artist.substr(open + 2, artist.size() - open - 3))) {
      artist = artist.substr(0, open);
      changed = true;
    }
  }
  return artist;
}

// "CD", "LP" or "MC" when the format names one of them ("2xCD, Album", "Vinyl, LP",
// "Cassette"), else the format as given.
std::string CarrierOf(std::string_view format) {
  // The tokens between commas are tried from left to right and the first known one decides:
  // "Vinyl, LP" passes over "Vinyl" and gives "LP".
  std::size_t start = 0;
  while (start <= format.size()) {
    std::size_t end = format.find(',', start);
    if (end == std::string_view::npos) end = format.size();
    std::string_view token = Trimmed(format.substr(start, end - start));
    // Drops a count before the carrier: in "2xCD" the x is at 1 and "2" is all digits, which
    // leaves "CD". In "Box Set" the text before the x is "Bo", so the token stays whole.
    const std::size_t x = token.find('x');
    if (x != std::string_view::npos && AllDigits(token.substr(0, x))) token.remove_prefix(x + 1);
    if (token == "CD" || token == "CDr") return "CD";
    if (token == "LP") return "LP";
    if (token == "Cassette" || token == "MC") return "MC";
    start = end + 1;
  }
  return std::string(format);
}

void ReadRecordDatabase(const std::vector<DelimitedRow>& rows, CardMaker& maker) {
  // Columns are found by name, so their order is free and those not found leave their fields
  // empty.
  const Columns columns(rows[0].fields);
  const auto title = columns.Find({"Title"});
  const auto artist = columns.Find({"Artist"});
  const auto rating = columns.Find({"Rating"});
  const auto released = columns.Find({"Released"});
  const auto format = columns.Find({"Format"});
  const auto label = columns.Find({"Label"});
  const auto catalog = columns.Find({"Catalog#"});
  const auto media = columns.Find({"Collection Media Condition"});
  const auto sleeve = columns.Find({"Collection Sleeve Condition"});
  const auto notes = columns.Find({"Collection Notes"});
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const DelimitedRow& row = rows[k];
    ImportedCard& c = maker.Begin(row.line);
    maker.Set(c, CardField::Titel, FieldOf(row, title));
    maker.Set(c, CardField::Herausgeber, PlainArtist(FieldOf(row, artist)));
    maker.Set(c, CardField::Bewertung, FieldOf(row, rating));
    // A date such as "1997-05-12" gives "1997". Text that does not start with four digits leaves
    // the year empty, without a warning.
    const std::string_view year = FieldOf(row, released).substr(0, 4);
    if (year.size() == 4 && AllDigits(year)) maker.Set(c, CardField::Jahr, year);
    maker.Set(c, CardField::Art, CarrierOf(FieldOf(row, format)));
    // The parts are joined first and cut by Set() afterwards, so a text that is too long loses its
    // end, the notes, first. Without a label, a catalogue number "A 12" and a medium "M" give
    // "Kat.-Nr. A 12; Medium: M".
    maker.Set(c, CardField::Bemerkung,
              JoinNonEmpty({std::string(FieldOf(row, label)), Labelled("Kat.-Nr. ", FieldOf(row, catalog)),
                            Labelled("Medium: ", FieldOf(row, media)), Labelled("H\xFC" "lle: ", FieldOf(row, sleeve)),
                            std::string(FieldOf(row, notes))}));
  }
}

// The track table of the collection manager: rows joined by "|", columns by ":", the time
// the trailing "m:ss" (the last two columns when both are digits); then the title and the
// performer.
void ReadTrackTable(std::string_view table, ImportedCard& c, CardMaker& maker) {
  if (Trimmed(table).empty()) return;
  std::size_t start = 0;
  while (start <= table.size()) {
    std::size_t end = table.find('|', start);
    if (end == std::string_view::npos) end = table.size();
    std::vector<std::string_view> parts;
    const std::string_view row = table.substr(start, end - start);
    // An empty row still yields one empty part, so parts[0] below exists for any row.
    for (std::size_t s = 0; s <= row.size();) {
      std::size_t e = row.find(':', s);
      if (e == std::string_view::npos) e = row.size();
      parts.push_back(Trimmed(row.substr(s, e - s)));
      s = e + 1;
    }
    std::string time;
    // "Intro:Band:3:45" has the parts Intro, Band, 3 and 45; the last two become the time "3:45"
    // and the rest is title and performer. At least three parts are needed so that a title
    // remains: "3:45" alone is read as title "3" and performer "45".
    if (parts.size() >= 3 && AllDigits(parts[parts.size() - 2]) && AllDigits(parts.back())) {
      time = std::string(parts[parts.size() - 2]) + ":" + std::string(parts.back());
      parts.resize(parts.size() - 2);
    }
    std::string performer;
    // Whatever follows the title belongs to the performer; the colons that split it are put back,
    // though spaces around them are gone.
    for (std::size_t k = 1; k < parts.size(); ++k) performer += (k > 1 ? ":" : "") + std::string(parts[k]);
    // Blank rows are passed over, so "a||b" gives two tracks.
    if (!Trimmed(row).empty()) maker.AddTrack(c, parts[0], performer, time);
    start = end + 1;
  }
}

void ReadCollectionManager(const std::vector<DelimitedRow>& rows, CardMaker& maker) {
  const Columns columns(rows[0].fields);
  // The header's language is decided once, by the artist column, and then holds for the other
  // columns. In the German header "Titel" is the track table; the title of the card comes from
  // "Album".
  const bool german = columns.Has("K\xFCnstler");
  const auto album = columns.Find({"Album"});
  const auto artist = columns.Find({german ? "K\xFCnstler" : "Artist"});
  const auto label = columns.Find({german ? "Herausgeber" : "Label"});
  const auto year = columns.Find({german ? "Jahr" : "Year"});
  const auto genre = columns.Find({german ? "Gattung" : "Genre"});
  const auto tracks = columns.Find({german ? "Titel" : "Tracks"});
  const auto rating = columns.Find({german ? "Bewertung" : "Rating"});
  const auto price = columns.Find({german ? "Kaufpreis" : "Purchase Price"});
  const auto comments = columns.Find({german ? "Kommentare" : "Comments"});
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const DelimitedRow& row = rows[k];
    ImportedCard& c = maker.Begin(row.line);
    maker.Set(c, CardField::Titel, FieldOf(row, album));
    maker.Set(c, CardField::Herausgeber, FieldOf(row, artist));
    maker.Set(c, CardField::Klassifizierung, FieldOf(row, genre));
    maker.Set(c, CardField::Bewertung, FieldOf(row, rating));
    maker.Set(c, CardField::Jahr, FieldOf(row, year));
    maker.Set(c, CardField::Preis, FieldOf(row, price));
    maker.Set(c, CardField::Bemerkung,
              JoinNonEmpty({Labelled("Label: ", FieldOf(row, label)), std::string(FieldOf(row, comments))}));
    ReadTrackTable(FieldOf(row, tracks), c, maker);
  }
}

std::optional<ImportFormat> FormatOf(const std::vector<std::string>& header) {
  const Columns columns(header);
  // The own export must match in number, names and order of its columns, since its reader goes by
  // position. The other two formats are known by a few typical names in any order.
  if (std::equal(header.begin(), header.end(), std::begin(kOwnColumns), std::end(kOwnColumns))) {
    return ImportFormat::kOwnExport;
  }
  if (columns.Has("Catalog#") && columns.Has("Artist") && columns.Has("Title") && columns.Has("release_id")) {
    return ImportFormat::kRecordDatabase;
  }
  if (columns.Has("Album") && (columns.Has("Artist") || columns.Has("K\xFCnstler"))) {
    return ImportFormat::kCollectionManager;
  }
  return std::nullopt;
}

}  // namespace

ImportReading ParseImport(std::string_view bytes) {
  // Converted before anything is compared, since the column names in this code are code page 1252
  // bytes, such as the \xFC in "K\xFCnstler".
  const std::string text = ToCp1252(bytes);
  const std::string_view header_line = std::string_view(text).substr(0, text.find('\n'));
  const char separator = DetectSeparator(header_line);
  // The header alone tells the format; the own export never doubles a quote.
  const std::vector<DelimitedRow> head = SplitRows(header_line, separator, true);
  const std::optional<ImportFormat> format = head.empty() ? std::nullopt : FormatOf(head[0].fields);
  if (!format) {
    throw ImportError("Unbekanntes Format: die Kopfzeile passt weder zum eigenen Export noch zu einem der beiden "
                      "Sammlungsexporte.");
  }
  // The whole text is split only now, because the treatment of doubled quotes depends on the
  // format the header revealed.
  const std::vector<DelimitedRow> rows = SplitRows(text, separator, *format != ImportFormat::kOwnExport);
  ImportReading reading;
  reading.format = *format;
  reading.cards.reserve(rows.size());
  CardMaker maker(reading);
  switch (*format) {
    case ImportFormat::kOwnExport: ReadOwnExport(rows, maker); break;
    case ImportFormat::kRecordDatabase: ReadRecordDatabase(rows, maker); break;
    case ImportFormat::kCollectionManager: ReadCollectionManager(rows, maker); break;
  }
  return reading;
}

ImportReading ReadImportFile(const std::string& path) {
  RecordFile file(path, 1, RecordFile::Mode::Read);
  std::string bytes(static_cast<std::size_t>(file.RecordCount()), '\0');
  file.ReadBlock(0, bytes.size(), std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  file.Close();
  return ParseImport(bytes);
}

// The result has one flag for each card, in the same order. Title and publisher must both be equal
// byte for byte. Cards are compared with the database alone: two equal cards within the input do
// not mark each other.
std::vector<bool> FindDuplicates(const CardDatabase& db, const std::vector<ImportedCard>& cards) {
  std::vector<bool> duplicate(cards.size(), false);
  // Without a .TAG there are no stored cards to compare with, so nothing is a duplicate.
  if (!FileExists(db.tag)) return duplicate;
  std::set<std::pair<std::string, std::string>> present;
  ForEachCardInRecordOrder(db, ReadLastIndex(db), {.cards = true}, [&](const ScanItem& item) {
    const CardView card = item.card();
    present.emplace(card[CardField::Titel], card[CardField::Herausgeber]);
  });
  for (std::size_t i = 0; i < cards.size(); ++i) {
    duplicate[i] = present.count({cards[i].card[CardField::Titel], cards[i].card[CardField::Herausgeber]}) > 0;
  }
  return duplicate;
}

namespace {

// Writes `bytes` at byte `offset` of a file opened with record size 1, leaving out the
// whole pages of zeros: they stay holes, which read as zeros and cost no writing and no
// flushing (the empty track lists of a large import are almost all zeros).
void WriteLeavingZeroPages(RecordFile& out, int64_t offset, std::span<const uint8_t> bytes) {
  // Skipped pages read as zeros only where the file has no earlier content, so `out` must be a
  // newly made file. StageNewRecords therefore uses this within ReplaceFile and without
  // keep_spare.
  constexpr int64_t kPage = 4096;
  const auto size = static_cast<int64_t>(bytes.size());
  int64_t run = 0;  // start of the bytes not yet written, relative to `offset`
  for (int64_t at = 0; at < size;) {
    // Pages are counted from the start of the file, not of `bytes`. With offset 6000 the first
    // piece ends at 8192 - 6000 = 2192; it is no whole page and is written even if it is all
    // zeros. The next piece runs from 2192 to 6288, one full page.
    const int64_t page_end = std::min(size, (offset + at) / kPage * kPage + kPage - offset);
    const bool zeros = (page_end - at) == kPage &&
                       std::all_of(bytes.begin() + at, bytes.begin() + page_end, [](uint8_t b) { return b == 0; });
    if (zeros) {
      // The bytes gathered before the hole go out in one write; after it the run starts anew
      // behind the zero page.
      if (at > run) out.WriteBlock(offset + run, static_cast<std::size_t>(at - run), bytes.subspan(run, at - run));
      run = page_end;
    }
    at = page_end;
  }
  // When `bytes` ends with a zero page nothing is written here, and the file may stay shorter than
  // intended; StageNewRecords sets the final length.
  if (size > run) out.WriteBlock(offset + run, static_cast<std::size_t>(size - run), bytes.subspan(run));
}

// New records at first..first+count-1 of a record file, staged in the change. Up to a few
// megabytes they are written in place (extending the file); a larger block goes into a new
// file written beside the old one (its records before and after the block copied), so that
// the change never holds more than one block in memory.
template <class Encode>
void StageNewRecords(StoreChange& change, const std::string& path, std::size_t record_size, int64_t first,
                     std::size_t count, const Encode& encode) {
  constexpr std::size_t kInPlaceBytes = 16 << 20;
  constexpr std::size_t kBlockRecords = 1024;
  // The limit is 16777216 bytes: with records of 1000 bytes, 16777 new ones are written in place
  // and 16778 lead to a new file.
  if (count * record_size <= kInPlaceBytes) {
    std::vector<uint8_t> bytes(count * record_size);
    for (std::size_t i = 0; i < count; ++i) encode(i, bytes.data() + i * record_size);
    change.WriteRecord(path, record_size, first, bytes, true);
    return;
  }
  const auto size = static_cast<int64_t>(record_size);
  change.ReplaceFile(path, 1, [&](RecordFile& out) {
    std::optional<RecordFile> old;
    int64_t old_count = 0;
    if (FileExists(path)) {
      old.emplace(path, record_size, RecordFile::Mode::Read);
      old_count = old->RecordCount();
    }
    std::vector<uint8_t> block(kBlockRecords * record_size);
    // Copies the records from `from` up to but not including `to`, and does nothing when `to` is
    // not larger.
    const auto copy = [&](int64_t from, int64_t to) {
      for (int64_t r = from; r < to;) {
        const auto n = static_cast<std::size_t>(std::min<int64_t>(kBlockRecords, to - r));
        // The block is reused, so it is cleared first: records between the end of the old file and
        // `first` then come out as zeros, not as bytes of an earlier block.
        std::fill(block.begin(), block.end(), 0);
        // Also protects `old` itself, which is empty when there is no file; old_count is then 0
        // and no record passes the test.
        if (r < old_count) old->ReadBlock(r, n, block);
        WriteLeavingZeroPages(out, r * size, std::span(block).first(n * record_size));
        r += static_cast<int64_t>(n);
      }
    };
    copy(0, first);
    for (std::size_t i = 0; i < count;) {
      const std::size_t n = std::min(kBlockRecords, count - i);
      // The block still holds earlier records here, so `encode` has to set all bytes of its
      // record.
      for (std::size_t k = 0; k < n; ++k) encode(i + k, block.data() + k * record_size);
      WriteLeavingZeroPages(out, (first + static_cast<int64_t>(i)) * size, std::span(block).first(n * record_size));
      i += n;
    }
    // With 10 old records, first 10 and count 3 the file ends at 13 and the copy below has nothing
    // to do. Old records behind the new block are kept otherwise.
    const int64_t end = std::max<int64_t>(first + static_cast<int64_t>(count), old_count);
    copy(first + static_cast<int64_t>(count), old_count);
    if (old) old->Close();
    // A hole at the end gives the file no length: its last byte, a zero, is written.
    if (out.RecordCount() < end * size) {
      const uint8_t zero = 0;
      out.WriteBlock(end * size - 1, 1, std::span(&zero, 1));
    }
  });
}

}  // namespace

void ImportCards(const CardDatabase& db, const std::vector<ImportedCard>& cards) {
  if (cards.empty()) return;
  // Taken before the index is read, so that no other copy of the program can use up the same
  // record numbers before the commit. The caller must not hold a DatabaseLock on this database, or
  // this one throws DatabaseBusy. Declared before `change`, it also outlives it, and staged
  // temporary files are removed while the lock is still held.
  DatabaseLock lock(db);
  const bool exists = FileExists(db.tag);
  const IndexImage image = exists ? ReadIndexImage(db) : IndexImage{};
  // Card i of the input becomes record first + i in both record files, whatever its place in the
  // index.
  const int32_t first = exists ? NextFreeRecordNumberIn(db, image) : 0;

  // The new entries in key order, equal keys in the order of the input.
  std::vector<std::size_t> order(cards.size());
  // `order` holds positions in the input, not record numbers. The titles "B", "A", "B" give 1, 0,
  // 2, and with first = 40 the index entries point to records 41, 40 and 42.
  std::iota(order.begin(), order.end(), 0);
  const auto key = [&](std::size_t i) -> std::string_view { return cards[i].card[CardField::Titel]; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return CompareKeys(key(a), key(b)) < 0; });

  StoreChange change(db);
  StageNewRecords(change, db.mus, CardRecord::kSize, first, cards.size(), [&](std::size_t i, uint8_t* out) {
    EncodeCard(cards[i].card, std::span<uint8_t, CardRecord::kSize>(out, CardRecord::kSize));
  });
  // One record reused for every track list: only the rows set for the last card are cleared.
  TrackListRecord list;
  StageNewRecords(change, db.dat, TrackListRecord::kSize, first, cards.size(), [&](std::size_t i, uint8_t* out) {
    const std::vector<Track>& rows = cards[i].tracks;
    // Rows count from 1 here. This has to happen while row_count still holds the number of the
    // previous card, or rows of a longer list would show up in a shorter one.
    for (int r = 1; r <= list.row_count; ++r) list.row(r) = {};
    list.row_count = static_cast<int16_t>(rows.size());
    std::copy(rows.begin(), rows.end(), list.rows.begin());
    EncodeTrackList(list, std::span<uint8_t, TrackListRecord::kSize>(out, TrackListRecord::kSize));
  });
  // One merge: an old entry goes before new ones with an equal key, as if each new card had
  // been saved after it.
  change.ReplaceFile(db.idx, IndexEntry::kSize, [&](RecordFile& out) {
    constexpr std::size_t kEntry = IndexEntry::kSize;
    const std::size_t old_count = image.records.size() / kEntry;
    std::vector<uint8_t> block;
    block.reserve(4096 * kEntry);
    int64_t written = 0;
    // Writes the gathered entries behind those already written; clear() keeps the reserved room
    // for the next 4096.
    const auto flush = [&] {
      out.WriteBlock(written, block.size() / kEntry, block);
      written += static_cast<int64_t>(block.size() / kEntry);
      block.clear();
    };
    std::size_t i = 0;
    std::size_t j = 0;
    std::array<uint8_t, kEntry> entry{};
    while (i < old_count || j < order.size()) {
      const uint8_t* old = i < old_count ? image.records.data() + i * kEntry : nullptr;
      // Both sides are sorted, so taking the smaller head each time keeps the index sorted. Old
      // keys A, C and new keys B, C give A, B, the old C, the new C. Old entries are copied byte
      // for byte.
      if (old != nullptr && (j == order.size() || CompareKeys(GetTextView(old, IndexEntry::kKeyCapacity), key(order[j])) <= 0)) {
        block.insert(block.end(), old, old + kEntry);
        ++i;
      } else {
        // The record number comes from the card's place in the input, order[j], not from its place
        // j in key order.
        EncodeIndexEntry({CutText(key(order[j]), IndexEntry::kKeyCapacity), first + static_cast<int32_t>(order[j])},
                         entry);
        block.insert(block.end(), entry.begin(), entry.end());
        ++j;
      }
      if (block.size() >= 4096 * kEntry) flush();
    }
    if (!block.empty()) flush();
  });
  // The last index grows by the number of cards, in the same change as the entries it counts,
  // since the .TAG and the .IDX must agree.
  change.WriteLastIndex(image.last_index + static_cast<int32_t>(cards.size()), true);
  // Up to here the database's four files are unchanged. If this throws, the steps have been undone
  // and none of the cards is imported.
  change.Commit();
}

}  // namespace musik
