// TrackListCommands: the track list of the shown card on the page "Titelverz.": new, changed
// and deleted tracks through the track dialog, the selected row and the grid's cells.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "store/records.h"

class CardWindow;
class Platform;
class QTableWidget;
class TBtnBottomDlg2;
namespace musik {
class CardFile;
}

class TrackListCommands {
 public:
  // Deletes the shown card (the maintenance commands), for delete on the page "Stammdaten".
  using DeleteCard = std::function<void()>;

  // `grid` is the window's StringGrid1, which shows the cells kept here.
  TrackListCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window, QTableWidget& grid,
                    DeleteCard delete_card);

  void AddTrack();
  void EditTrack();
  void DeleteTrack();
  void Lschen2Click();
  void BitBtn10Click();
  void StringGrid1SelectCell(int row);
  // "CD einlesen": during card entry, the tracks of the disc in the drive become the track list
  // of the card being entered (stored with it by OK); an empty Titel, Herausgeber and
  // Gesamtdauer are taken from the disc.
  void CDeinlesen1Click();

  // The grid with its heading row 0, as a grid of rows 0..RowCount-1.
  int GridRowCount() const;
  void SetGridRowCount(int rows);
  void SetGridCell(int row, int column, const QString& text);
  QString GridCell(int row, int column) const;
  // Shows the held track list in the grid.
  void FillTrackGrid(bool correct_row_count);
  // Puts a track's title, performer and time into grid row `row`.
  void SetGridTrack(int row, const musik::Track& track);

  // The grid row edit and delete work on (1 = the first track).
  int16_t SelectedTrackRow = 0;
  // The track dialog, created on first use and kept for the rest of the run.
  TBtnBottomDlg2* BtnBottomDlg2();

 private:
  TBtnBottomDlg2* track_dialog_ = nullptr;

  // Runs the track dialog with the preset; the texts as typed, or nothing when it is cancelled.
  std::optional<musik::Track> AskTrack(const musik::Track& preset);

  musik::CardFile& card_file_;
  Platform& platform_;
  CardWindow& window_;
  QTableWidget& grid_;
  DeleteCard delete_card_;
  // Grid rows 0..101: the heading, up to 100 tracks and the empty row after the last one.
  std::array<std::array<QString, 3>, 102> grid_cells_;
};
