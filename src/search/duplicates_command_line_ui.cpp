/*
 * Prints groups of duplicate cards as tab-separated UTF-8 lines, taking positions and record
 * numbers from the search and then reading each card again by record number, as the groups carry
 * no texts.
 */
#include "search/duplicates_command_line_ui.h"

#include <array>
#include <cstdio>
#include <string>

#include "search/duplicate_cards.h"
#include "store/cp1252.h"
#include "store/index.h"
#include "store/record_file.h"
#include "store/records.h"

namespace {

void PrintLine(const std::string& utf8) {
  // Written by length, so a zero byte inside a text would not cut the line short.
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int RunDuplicatesCommand(const musik::CardDatabase& db) {
  const int32_t last_index = musik::ReadCheckedLastIndex(db);
  const std::vector<musik::DuplicateGroup> groups = musik::FindDuplicateCards(db, last_index);
  if (groups.empty()) {
    PrintLine("Keine doppelten Karten gefunden.");
    return 0;
  }
  const musik::RecordFile mus(db.mus, musik::CardRecord::kSize, musik::RecordFile::Mode::Read);
  std::array<uint8_t, musik::CardRecord::kSize> bytes;
  int64_t duplicates = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) PrintLine("");
    // A group: one line per card, its position counted from 1 as the window's counter shows it.
    for (const musik::DuplicateCard& card : groups[g].cards) {
      // One buffer serves every card: both views below point into it, so the line must be built
      // before the next read overwrites them.
      mus.Read(card.record_number, bytes);
      const std::string_view titel = musik::CardFieldText(bytes.data(), musik::CardField::Titel);
      const std::string_view herausgeber = musik::CardFieldText(bytes.data(), musik::CardField::Herausgeber);
      PrintLine(std::to_string(card.position + 1) + "\t" + musik::Cp1252ToUtf8(titel) + "\t" +
                musik::Cp1252ToUtf8(herausgeber));
    }
    // The first card of a group is the one kept and is not counted: groups of 3 and 2 cards add 2
    // and 1, giving "2 Gruppen, 3 doppelte Karten."
    duplicates += static_cast<int64_t>(groups[g].cards.size()) - 1;
  }
  PrintLine("");
  PrintLine(std::to_string(groups.size()) + (groups.size() == 1 ? " Gruppe, " : " Gruppen, ") +
            std::to_string(duplicates) + (duplicates == 1 ? " doppelte Karte." : " doppelte Karten."));
  return 0;
}
