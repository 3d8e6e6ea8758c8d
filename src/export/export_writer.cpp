#include "export/export_writer.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "export/export_file.h"
#include "store/index.h"
#include "store/io_error.h"

namespace musik {
namespace {

constexpr CardField kExportedFields[] = {
    CardField::Titel, CardField::Herausgeber, CardField::Klassifizierung, CardField::Bewertung,
    CardField::Jahr,  CardField::Art,         CardField::Preis,           CardField::Gesamtdauer,
};
constexpr std::string_view kColumnNames[] = {"Titel", "Herausgeber", "Klassifizierung", "Bew",
                                             "Jahr",  "Art",         "Preis",           "Dauer"};

// The fields joined by the separator, each in quotes when asked for, into reserved room;
// `Put` appends one text.
template <class Texts, class Put>
void AppendJoined(TextRuns& out, const Texts& texts, ExportFormat format, const Put& put) {
  bool first = true;
  for (std::string_view text : texts) {
    if (!first) out.AppendReserved(format.separator);
    first = false;
    if (format.quoted) out.AppendReserved('"');
    put(text);
    if (format.quoted) out.AppendReserved('"');
  }
}

// Every exported field lies far enough inside the card for a short copy (TextRuns).
static_assert(CardFieldLayout(CardField::Gesamtdauer).offset + 1 + TextRuns::kShortText <= CardRecord::kSize);

// Where the line of each index position lies in the lines read in record order: the offset
// in the low 56 bits, the length (at most kMaxExportLine) in the high 8.
constexpr int kLengthShift = 56;

}  // namespace

std::string ExportHeader(ExportFormat format) {
  TextRuns header;
  header.Reserve(kMaxExportLine);
  AppendJoined(header, kColumnNames, format, [&](std::string_view text) { header.AppendReserved(text); });
  return std::string(header.data(), header.size());
}

void AppendExportLine(TextRuns& out, const CardView& card, ExportFormat format) {
  std::string_view texts[std::size(kExportedFields)];
  for (std::size_t i = 0; i < std::size(kExportedFields); ++i) {
    texts[i] = CardFieldText(card.bytes().data(), kExportedFields[i]);
  }
  AppendJoined(out, texts, format, [&](std::string_view text) { out.AppendShort(text); });
  out.AppendReserved("\r\n");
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

void ExportDatabase(const CardDatabase& db, const std::string& target, ExportFormat format) {
  const int32_t last_index = ReadLastIndex(db);
  // Replacing a file of the database with the export would lose the cards.
  if (IsDatabaseFile(db, target)) throw IoError(kAccessDenied);
  ExportFile file(target);
  CardScan scan(db, last_index, {.cards = true});
  // The lines are made in the order of the card file, which is read front to back instead
  // of card by card in title order, and then written in title order. The walk checks every
  // index entry before its first card, so a damaged entry fails before anything is written.
  const std::size_t count = PositionsInIndexFile(db, last_index);
  TextRuns lines;
  lines.Reserve(count * kMaxExportLine + TextRuns::kShortText);
  std::vector<uint64_t> placed(count);
  scan.ForEachInRecordOrder([&](const ScanItem& item) {
    const auto position = static_cast<std::size_t>(item.position());
    // Only an index that grew since its size was taken has more entries.
    if (position >= count) throw IoError(kReadPastEof);
    const std::size_t start = lines.size();
    AppendExportLine(lines, item.card(), format);
    placed[position] = start | static_cast<uint64_t>(lines.size() - start) << kLengthShift;
  });
  std::string& out = file.buffer();
  out += ExportHeader(format);
  out += "\r\n";
  constexpr std::size_t kAhead = 8;  // lines fetched ahead of the copy, which jumps through them
  constexpr uint64_t kOffsetMask = (uint64_t{1} << kLengthShift) - 1;
  for (std::size_t p = 0; p < count; ++p) {
    if (p + kAhead < count) __builtin_prefetch(lines.data() + (placed[p + kAhead] & kOffsetMask));
    out.append(lines.data() + (placed[p] & kOffsetMask), static_cast<std::size_t>(placed[p] >> kLengthShift));
    file.Flush();
  }
  file.Commit();
}

}  // namespace musik
