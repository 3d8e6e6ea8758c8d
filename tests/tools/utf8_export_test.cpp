#include "tools/utf8_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "store/cp1252.h"
#include "store/index.h"
#include "store/record_file.h"
#include "support/temp_dir.h"

namespace musik {
namespace {

using testing::ReadFileText;

class Utf8ExportTest : public testing::TempDirTest {};

// The exported texts of one card: its eight fields as stored, and bytes put after the text in
// the card (which the export must neither write nor let decide the quoting).
struct AwkwardCard {
  std::array<std::string, 8> fields;
  char after = '\0';
};

// One field as RFC 4180 wants it, made plainly: CR LF to LF, code page 1252 to UTF-8, in
// quotes with its quotes doubled when the format asks for quotes or the field holds the
// separator, a quote, a CR or an LF.
std::string Rfc4180Field(const std::string& text, ExportFormat format) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  }
  const bool quoted =
      format.quoted || text.find_first_of(std::string{format.separator, '"', '\r', '\n'}) != std::string::npos;
  if (!quoted) return Cp1252ToUtf8(lf);
  std::string doubled;
  for (const char c : lf) doubled += c == '"' ? std::string("\"\"") : std::string(1, c);
  return "\"" + Cp1252ToUtf8(doubled) + "\"";
}

// Cards with every byte value 1..255, many at the end or the start of a word of the card,
// three-byte characters at a field's capacity, quotes, CR LF, a CR and an LF alone, each
// separator, empty fields, texts longer than their field (their length byte above the
// capacity), and other bytes after the texts.
std::vector<AwkwardCard> AwkwardCards() {
  std::vector<AwkwardCard> cards;
  const std::size_t capacities[] = {50, 50, 25, 25, 4, 7, 8, 8};
  for (int first = 1; first < 256; first += 13) {
    AwkwardCard card;
    for (std::size_t f = 0; f < 8; ++f) {
      for (std::size_t k = 0; k < capacities[f] && first + static_cast<int>(f + k) < 256; k += 3) {
        card.fields[f] += static_cast<char>(first + static_cast<int>(f + k));
      }
    }
    card.after = static_cast<char>(first % 2 ? '"' : 0x80);
    cards.push_back(card);
  }
  const std::string specials[] = {"\"", "\r\n", "\r", "\n", "\t", ",", ";", "x\r", "\"\"\"\"", "a\"b", ""};
  for (const std::string& s : specials) {
    AwkwardCard card;
    for (std::size_t f = 0; f < 8; ++f) card.fields[f] = f % 2 ? s : "ab" + s;
    card.after = ',';
    cards.push_back(card);
  }
  AwkwardCard full;
  for (std::size_t f = 0; f < 8; ++f) full.fields[f] = std::string(capacities[f], '\x80');  // the euro sign
  full.fields[1] = std::string(50, '"');
  full.fields[6] = "\r\n\r\n\r\n\r\n";
  cards.push_back(full);
  AwkwardCard plain;
  plain.fields = {"Blues f\xFCr M\xFCller", "Tonhaus", "Jazz", "gut", "1990", "CD", "19,90", "45:00"};
  plain.after = '\r';
  cards.push_back(plain);
  return cards;
}

// Writes the cards in title order, their record numbers running backwards.
CardDatabase WriteCards(const std::string& mus, const std::vector<AwkwardCard>& list) {
  const CardDatabase db = DatabasePathsFor(mus);
  RecordFile cards(db.mus, CardRecord::kSize, RecordFile::Mode::Create);
  RecordFile index(db.idx, IndexEntry::kSize, RecordFile::Mode::Create);
  RecordFile tracks(db.dat, TrackListRecord::kSize, RecordFile::Mode::Create);
  const std::array<uint8_t, TrackListRecord::kSize> t{};
  const auto count = static_cast<int32_t>(list.size());
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = count - 1 - i;
    std::array<uint8_t, CardRecord::kSize> c{};
    c.fill(static_cast<uint8_t>(list[i].after));
    for (std::size_t f = 0; f < 8; ++f) {
      const FieldLayout l = CardFieldLayout(kExportedFields[f]);
      const std::string& text = list[i].fields[f];
      c[l.offset] = static_cast<uint8_t>(text.size());
      const std::size_t kept = std::min(text.size(), l.capacity);
      std::copy(text.begin(), text.begin() + static_cast<long>(kept), c.begin() + static_cast<long>(l.offset + 1));
    }
    cards.Write(n, c);
    std::array<uint8_t, IndexEntry::kSize> e{};
    EncodeIndexEntry({CutText(list[i].fields[0], 50), n}, e);
    index.Write(i, e);
    tracks.Write(n, t);
  }
  cards.Close();
  index.Close();
  tracks.Close();
  WriteLastIndex(db, count - 1, true);
  return db;
}

// Each field in UTF-8 and quoted as RFC 4180 asks, in all six variants, whatever bytes the
// fields and the card after them hold.
TEST_F(Utf8ExportTest, EveryFieldIsConvertedAndQuotedAsRfc4180Asks) {
  const std::vector<AwkwardCard> cards = AwkwardCards();
  const CardDatabase db = WriteCards(Path("bytes.MUS"), cards);
  for (const char separator : kExportSeparators) {
    for (const bool quotes : {false, true}) {
      const ExportFormat format{separator, quotes};
      std::string expected = ExportTextAsUtf8(ExportHeader(format)) + "\n";
      for (const AwkwardCard& card : cards) {
        for (std::size_t f = 0; f < 8; ++f) {
          if (f > 0) expected += separator;
          // A length byte above the capacity is read as the capacity.
          const std::string stored = card.fields[f].substr(0, CardFieldLayout(kExportedFields[f]).capacity);
          expected += Rfc4180Field(stored, format);
        }
        expected += "\n";
      }
      ExportDatabaseAsUtf8(db, Path("a.csv"), format);
      EXPECT_EQ(ReadFileText(Path("a.csv")), expected)
          << "Trenner " << static_cast<int>(separator) << (quotes ? " mit" : " ohne") << " Anf\u00fchrungszeichen";
    }
  }
}

}  // namespace
}  // namespace musik
