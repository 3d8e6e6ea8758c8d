#include "export/export_writer.h"

#include <string_view>

#include <sys/stat.h>

#include "export/export_file.h"
#include "store/io_error.h"

namespace musik {
namespace {

constexpr CardField kExportedFields[] = {
    CardField::Titel, CardField::Herausgeber, CardField::Klassifizierung, CardField::Bewertung,
    CardField::Jahr,  CardField::Art,         CardField::Preis,           CardField::Gesamtdauer,
};
constexpr std::string_view kColumnNames[] = {"Titel", "Herausgeber", "Klassifizierung", "Bew",
                                             "Jahr",  "Art",         "Preis",           "Dauer"};

template <class Texts>
void AppendJoined(std::string& out, const Texts& texts, ExportFormat format) {
  bool first = true;
  for (std::string_view text : texts) {
    if (!first) out += format.separator;
    first = false;
    if (format.quoted) out += '"';
    out.append(text.data(), text.size());
    if (format.quoted) out += '"';
  }
}

}  // namespace

std::string ExportHeader(ExportFormat format) {
  std::string header;
  AppendJoined(header, kColumnNames, format);
  return header;
}

void AppendExportLine(std::string& out, const CardView& card, ExportFormat format) {
  std::string_view texts[std::size(kExportedFields)];
  for (std::size_t i = 0; i < std::size(kExportedFields); ++i) texts[i] = card[kExportedFields[i]];
  AppendJoined(out, texts, format);
  out += "\r\n";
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
  std::string& out = file.buffer();
  out += ExportHeader(format);
  out += "\r\n";
  scan.ForEach(0, [&](const ScanItem& item) {
    AppendExportLine(out, item.card(), format);
    file.Flush();
  });
  file.Commit();
}

}  // namespace musik
