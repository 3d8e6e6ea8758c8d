// CardFileCommands: naming and opening a database, paging through its cards in title order,
// and the commands that switch the notebook page or jump to a field.
#pragma once

class CardWindow;
class Platform;
namespace musik {
class CardFile;
}

class CardFileCommands {
 public:
  CardFileCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window);

  // Naming a new database (menu and tool bar) and opening one.
  void NeueDateianlegen1Click();
  void BitBtn3Click();
  void Auswhlen1Click();
  void BitBtn4Click();

  // Paging: first, previous, next and last card (tool bar and menu).
  void BitBtn11Click();
  void ErsteKarte1Click();
  void BitBtn12Click();
  void Zurckblttern1Click();
  void BitBtn13Click();
  void Vorwrtsblttern1Click();
  void BitBtn14Click();
  void LetzteKarte1Click();

  // The pages "Stammdaten" and "Titelverz.", and the jumps to Titel, Herausgeber and Bemerkung.
  void Titelverzeichnis1Click();
  void Bemerkung1Click();
  void Titel1Click();
  void Autor1Click();
  void Sachgebiet1Click();

 private:
  // A name without files is shown empty; one whose files exist is opened at its first card.
  void NameNewDatabase();
  void OpenDatabase();

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
};
