#include "export/export_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "export/export_file.h"
#include "store/index.h"
#include "store/io_error.h"

namespace musik {
namespace {

constexpr std::string_view kColumnNames[] = {"Titel", "Herausgeber", "Klassifizierung", "Bew",
                                             "Jahr",  "Art",         "Preis",           "Dauer"};

constexpr std::size_t kColumnCount = std::size(kExportedFields);
static_assert(std::size(kColumnNames) == kColumnCount);

// The eight texts joined by the separator, each in quotes with kQuoted, put at `at`; text(i)
// gives the i-th text, put(at, text, i) puts it and returns its end. Returns the end. The
// columns are unrolled, so that each field's place in the card is a constant.
template <bool kQuoted, class Text, class Put, std::size_t... I>
char* PutJoined(char* at, char separator, const Text& text, const Put& put, std::index_sequence<I...>) {
  const auto column = [&](auto index) {
    if constexpr (decltype(index)::value > 0) *at++ = separator;
    if constexpr (kQuoted) *at++ = '"';
    at = put(at, text(index), index);
    if constexpr (kQuoted) *at++ = '"';
  };
  (column(std::integral_constant<std::size_t, I>{}), ...);
  return at;
}

template <class Text, class Put>
char* PutJoined(char* at, ExportFormat format, const Text& text, const Put& put) {
  constexpr auto columns = std::make_index_sequence<kColumnCount>{};
  return format.quoted ? PutJoined<true>(at, format.separator, text, put, columns)
                       : PutJoined<false>(at, format.separator, text, put, columns);
}

// A field is copied in one copy of fixed size (ExportCopySize), its capacity rounded up to
// whole words, which may take bytes past its text: the card holds them, and the room after a
// line (a short text, TextRuns) takes them. These copies move half the bytes of copies of a
// short text (64 bytes).
constexpr bool CopiesFit() {
  for (const CardField field : kExportedFields) {
    if (CardFieldLayout(field).offset + 1 + ExportCopySize(field) > CardRecord::kSize) return false;
    if (ExportCopySize(field) > TextRuns::kShortText) return false;
  }
  return true;
}
static_assert(CopiesFit());

// Where the line of each index position lies in the lines read in record order: the offset
// in the low 48 bits, the length (at most 65,535, ExportLines) in the high 16.
constexpr int kLengthShift = 48;

}  // namespace

std::string ExportHeader(ExportFormat format) {
  std::string header(kMaxExportLine, '\0');
  const char* end = PutJoined(
      header.data(), format, [](std::size_t i) { return kColumnNames[i]; },
      [](char* at, std::string_view text, auto) { return std::copy(text.begin(), text.end(), at); });
  header.resize(static_cast<std::size_t>(end - header.data()));
  return header;
}

void AppendExportLine(TextRuns& out, const CardView& card, ExportFormat format) {
  const uint8_t* bytes = card.bytes().data();
  char* const start = out.end();
  char* end = PutJoined(
      start, format, [&](auto i) { return CardFieldText(bytes, kExportedFields[decltype(i)::value]); },
      [](char* at, std::string_view text, auto i) {
        std::memcpy(at, text.data(), ExportCopySize(kExportedFields[decltype(i)::value]));
        return at + text.size();
      });
  *end++ = '\r';
  *end++ = '\n';
  out.Extend(static_cast<std::size_t>(end - start));
}

bool IsDatabaseFile(const CardDatabase& db, const std::string& target) {
  struct stat t {};
  if (::stat(target.c_str(), &t) != 0) return false;
  for (const std::string* path : {&db.mus, &db.idx, &db.tag, &db.dat}) {
    struct stat f {};
    if (::stat(path->c_str(), &f) == 0 && f.st_dev == t.st_dev && f.st_ino == t.st_ino) return true;
  }
  return false;
}

void ExportDatabase(const CardDatabase& db, const std::string& target, ExportFormat format, Progress* progress) {
  ExportDatabaseLines(db, target, format, {ExportHeader(format) + "\r\n", kMaxExportLine, AppendExportLine}, progress);
}

void ExportDatabaseLines(const CardDatabase& db, const std::string& target, ExportFormat format,
                         const ExportLines& lines_of, Progress* progress) {
  // The target first, so that an output that may not be written is named before the database
  // is read. Replacing a file of the database with the export would lose the cards.
  if (IsDatabaseFile(db, target)) ThrowAbout(kAccessDenied, target);
  ExportFile file(target);
  const int32_t last_index = ReadLastIndex(db);
  CardScan scan(db, last_index, {.cards = true});
  scan.ReportTo(progress);
  // The lines are made in the order of the card file, which is read front to back instead
  // of card by card in title order, and then written in title order. The walk checks every
  // index entry before its first card, so a damaged entry fails before anything is written.
  const std::size_t count = PositionsInIndexFile(db, last_index);
  TextRuns lines;
  lines.Reserve(count * lines_of.max_line + TextRuns::kShortText);
  // The walk notes the position and the length of each line in the order made; one pass
  // afterwards puts each line's place at its position, fetching those places ahead, instead
  // of waiting for a distant place at every card.
  std::vector<uint32_t> positions;
  std::vector<uint16_t> lengths;
  positions.reserve(count);
  lengths.reserve(count);
  scan.ForEachInRecordOrder([&](const ScanItem& item) {
    const auto position = static_cast<std::size_t>(item.position());
    // Only an index that grew since its size was taken has more entries.
    if (position >= count) throw IoError(kReadPastEof);
    const std::size_t start = lines.size();
    lines_of.append(lines, item.card(), format);
    positions.push_back(static_cast<uint32_t>(position));
    lengths.push_back(static_cast<uint16_t>(lines.size() - start));
  });
  // Every line must have been made, or a place would be read that was never written.
  if (positions.size() != count) throw IoError(kReadPastEof);
  const auto placed = std::make_unique_for_overwrite<uint64_t[]>(count);
  constexpr std::size_t kPlaceAhead = 16;
  uint64_t offset = 0;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    if (k + kPlaceAhead < positions.size()) __builtin_prefetch(&placed[positions[k + kPlaceAhead]], 1);
    placed[positions[k]] = offset | static_cast<uint64_t>(lengths[k]) << kLengthShift;
    offset += lengths[k];
  }
  std::string& out = file.buffer();
  out += lines_of.header;
  constexpr std::size_t kAhead = 32;  // lines fetched ahead of the copy, which jumps through them
  constexpr uint64_t kOffsetMask = (uint64_t{1} << kLengthShift) - 1;
  for (std::size_t p = 0; p < count; ++p) {
    if (p + kAhead < count) {
      // The start, the middle and the end of the line: each cache line of a line of up to 128
      // bytes, as nearly all are. A quoted line often spans three.
      const char* ahead = lines.data() + (placed[p + kAhead] & kOffsetMask);
      const std::size_t last = (placed[p + kAhead] >> kLengthShift) - 1;
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + last / 2);
      __builtin_prefetch(ahead + last);
    }
    out.append(lines.data() + (placed[p] & kOffsetMask), static_cast<std::size_t>(placed[p] >> kLengthShift));
    file.Flush();
  }
  file.Commit();
}

}  // namespace musik
