// StatisticsCommands: "S&tatistik..." in the menu "&Liste": the statistics of the open database
// in their window, marking the cards of a clicked bar and printing the window's pages.
#pragma once

#include <functional>
#include <optional>

#include "statistics/collection_statistics.h"

class CardWindow;
class Platform;
class Printer;
class StatisticsDialog;
namespace musik {
class CardFile;
}

class StatisticsCommands {
 public:
  // `printer` is the current printer of the run, the one every printout goes to.
  StatisticsCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window,
                     std::function<Printer&()> printer);

  void Statistik1Click();

  // The statistics window, created on first use and kept for the rest of the run.
  StatisticsDialog* Dialog();

 private:
  // Marks the cards of the shown bar (StatisticsDialog::barClicked).
  void MarkBar(musik::StatisticsCount which, int bar);
  // "Drucken": the window's table and charts on the current printer.
  void PrintStatistics();

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  std::function<Printer&()> printer_;
  StatisticsDialog* dialog_ = nullptr;
};
