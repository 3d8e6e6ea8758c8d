// SettingsCommands: the start-up restore from the profile, the quit command that writes it,
// and the settings of "&Einstellungen" (status line, colours, carry-over, list layout). The
// settings are held by the check marks of their menu items.
#pragma once

#include <string>

class CardWindow;
namespace musik {
class CardFile;
}

class SettingsCommands {
 public:
  SettingsCommands(musik::CardFile& card_file, CardWindow& window);

  // A database named on the command line: the start-up restore opens it at its first card
  // instead of the profile's database. Set before the window is first shown.
  void SetStartDatabase(const std::string& mus_path) { StartDatabase_ = mus_path; }
  // The start-up restore, run once right after the window is first shown: the choice lists,
  // the profile's settings and its database (or the start database).
  void FormActivate();
  void Beenden1Click();
  // Writes the profile as "&Beenden" does, without asking: the open database, the position
  // and the settings.
  void WriteProfile();
  void Statuszeile1Click();
  void Farbe1Click();
  void Interpretbernehmen1Click();

  // The checked list layout, 1, 2 or 3; any other layout checks 3.
  int ListLayout() const;
  void SetListLayout(int layout);
  void MatchCodeTitelUntertitel1Click();
  void TitelUntertitelAutor1Click();
  void TitelAutorSachgebiet1Click();

 private:
  bool Checked(const char* item) const;
  // Opens the database at its first card.
  void OpenStartDatabase();

  musik::CardFile& card_file_;
  CardWindow& window_;
  std::string StartDatabase_;
};
