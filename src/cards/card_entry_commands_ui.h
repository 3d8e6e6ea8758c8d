// CardEntryCommands: entering a new card and editing the shown one on the page "Stammdaten",
// with the save and the abort. On the page "Titelverz." new and edit work on the track list.
#pragma once

#include <functional>

class CardWindow;
namespace musik {
class CardFile;
}

class CardEntryCommands {
 public:
  // The track list's new and edit (the track list commands).
  using TrackCommand = std::function<void()>;

  CardEntryCommands(musik::CardFile& card_file, CardWindow& window, TrackCommand add_track, TrackCommand edit_track);

  void BitBtn9Click();
  void Neueinfgen1Click();
  void Editierungsichern1Click();
  void BitBtn1Click();
  void BitBtn2Click();

  // A new card's entry clears the fields unless `keep_fields` (a duplicate), the track list
  // and the mark.
  void BeginCardEntry(bool new_card, bool keep_fields = false);
  void SaveCard();
  void LeaveCardEntry(bool copy_paste_enabled);
  void AbortCardEntry();

 private:
  musik::CardFile& card_file_;
  CardWindow& window_;
  TrackCommand add_track_;
  TrackCommand edit_track_;
};
