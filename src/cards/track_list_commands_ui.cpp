/*
 * Changes the tracks of the shown card and keeps the visible track table in step with them.
 * Adding, changing and deleting share one path: the user is asked, the index entry at
 * CurrentPosition gives the record number, a copy of the held list is changed and written, and
 * then the copy becomes HeldTracks and the grid is redrawn. Reading a disc writes no file; it
 * leaves the tracks in HeldTracks for the card's save. Grid texts live in grid_cells_, and the Qt
 * table shows as many of those rows as the current row count allows.
 */
#include "cards/track_list_commands_ui.h"

#include <QAction>
#include <QDialog>
#include <QTableWidget>
#include <algorithm>

#include "window/card_window_ui.h"
#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "cardfile/card_file.h"
#include "cards/track_dialog_ui.h"
#include "cards/track_list.h"
#include "extras/cd_reading.h"
#include "store/card_database.h"

namespace {

// The 100 repeats TrackListRecord::kMaxRows and has to change with it, as does the size of
// grid_cells_ (heading, 100 tracks, one empty row). The texts are passed through QString::fromUtf8
// because of their umlauts.
const char kListFull[] = "Das Titelverzeichnis ist voll (100 Titel).";
const char kNoTrackSelected[] = "Bitte wählen Sie zuerst einen Titel aus.";
const char kTitleMissing[] = "Der Titel muß angegeben werden.";
const char kNoAudioCd[] = "Keine Audio-CD im Laufwerk.";

}  // namespace

TrackListCommands::TrackListCommands(musik::CardFile& card_file, Platform& platform, CardWindow& window,
                                     QTableWidget& grid, DeleteCard delete_card)
    : card_file_(card_file), platform_(platform), window_(window), grid_(grid), delete_card_(std::move(delete_card)) {
  SetGridCell(0, 0, QStringLiteral("Titel"));
  SetGridCell(0, 1, QStringLiteral("Interpret"));
  SetGridCell(0, 2, QStringLiteral("Zeit"));
  // Two rows are the heading and one empty row, the smallest grid SetGridRowCount allows.
  SetGridRowCount(2);
}

// The signals are connected once, together with the creation; connecting on each call would show a
// notice several times. The window widget is the dialog's parent and so owns it. The lambdas hold
// `this`, so this object must live as long as the dialog can emit.
TBtnBottomDlg2* TrackListCommands::BtnBottomDlg2() {
  if (track_dialog_ != nullptr) return track_dialog_;
  track_dialog_ = new TBtnBottomDlg2(window_.window_widget());
  QObject::connect(track_dialog_, &TBtnBottomDlg2::helpRequested, track_dialog_,
                   [this] { platform_.ShowHelp(track_dialog_, window_.CurrentHelpFile(), 0); });
  QObject::connect(track_dialog_, &TBtnBottomDlg2::titleMissing, track_dialog_,
                   [this] { window_.ShowNotice(QString::fromUtf8(kTitleMissing)); });
  return track_dialog_;
}

std::optional<musik::Track> TrackListCommands::AskTrack(const musik::Track& preset) {
  TBtnBottomDlg2& dialog = *BtnBottomDlg2();
  // The dialog is reused, so the preset also overwrites what was typed the last time.
  dialog.SetTrack(preset);
  if (platform_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  // A track without a title is stored by neither a new nor a changed row.
  musik::Track typed = dialog.TypedTrack();
  if (typed.titel.empty()) return std::nullopt;
  return typed;
}

void TrackListCommands::StringGrid1SelectCell(int row) { SelectedTrackRow = static_cast<int16_t>(row); }

void TrackListCommands::AddTrack() {
  // A track list holds 100 rows; a full one takes no further track.
  if (card_file_.HeldTracks.row_count >= musik::TrackListRecord::kMaxRows) {
    window_.ShowNotice(QString::fromUtf8(kListFull));
    return;
  }
  musik::Track preset;
  // With this menu item checked, the performer starts as the card's Herausgeber and can still be
  // changed in the dialog.
  if (window_.Action(QStringLiteral("Interpretbernehmen1"))->isChecked()) {
    preset.interpret = ToCp1252(window_.FieldText(musik::CardField::Herausgeber));
  }
  const std::optional<musik::Track> input = AskTrack(preset);
  if (!input) return;
  if (!window_.AskQuestion(QStringLiteral("Titel einfügen?"))) return;
  window_.SetBusy(true);
  // CurrentPosition is a place in title order, not a record number; the index entry translates it.
  // The list is then read again, so the new row is appended to what is stored and not to what the
  // grid shows.
  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldTracks = musik::ReadTrackList(card_file_.Database, card_file_.HeldEntry.record_number);
  // The held list takes the new row only once it is stored.
  musik::TrackListRecord tracks = card_file_.HeldTracks;
  const int n = musik::AppendTrack(tracks, *input);
  if (n == 0) {  // the stored list was full after all
    FillTrackGrid(true);
    window_.ShowNotice(QString::fromUtf8(kListFull));
    return;
  }
  musik::WriteTrackList(card_file_.Database, card_file_.HeldEntry.record_number, tracks, false);
  card_file_.HeldTracks = tracks;
  // The text goes in before the grid grows. With 3 tracks in 4 grid rows, new row 4 is not visible
  // yet and is kept in grid_cells_ alone; raising the count to 5 then creates its table items from
  // there.
  SetGridTrack(n, card_file_.HeldTracks.row(n));
  SetGridRowCount(GridRowCount() + 1);
  window_.SetBusy(false);
}

void TrackListCommands::EditTrack() {
  const int s = SelectedTrackRow;
  // Only a row that holds a track can be changed (not the empty row after the last track).
  if (s < 1 || s > card_file_.HeldTracks.row_count) {
    window_.ShowNotice(QString::fromUtf8(kNoTrackSelected));
    return;
  }
  const std::optional<musik::Track> input = AskTrack(card_file_.HeldTracks.row(s));
  if (!input) return;
  if (!window_.AskQuestion(QString::fromUtf8("Titel ändern?"))) return;
  window_.SetBusy(true);
  // The held record is the one shown, so it is changed as held and not read again; it takes
  // the change once the change is stored.
  musik::TrackListRecord tracks = card_file_.HeldTracks;
  musik::SetTrack(tracks, s, *input);
  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  musik::WriteTrackList(card_file_.Database, card_file_.HeldEntry.record_number, tracks, false);
  card_file_.HeldTracks = tracks;
  // The row count is unchanged, so redrawing the one row is enough.
  SetGridTrack(s, card_file_.HeldTracks.row(s));
  window_.SetBusy(false);
}

void TrackListCommands::DeleteTrack() {
  const int s = SelectedTrackRow;
  if (s < 1 || s > card_file_.HeldTracks.row_count) {
    window_.ShowNotice(QString::fromUtf8(kNoTrackSelected));
    return;
  }
  if (!window_.AskQuestion(QString::fromUtf8("Aktuellen Titel löschen?"))) return;
  window_.SetBusy(true);
  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  // The row was checked against the shown list, but the deletion works on the list read here, so
  // DeleteTrackRow checks the row once more.
  card_file_.HeldTracks = musik::ReadTrackList(card_file_.Database, card_file_.HeldEntry.record_number);
  musik::TrackListRecord tracks = card_file_.HeldTracks;
  if (!musik::DeleteTrackRow(tracks, s)) {  // the stored list is shorter than the one shown
    FillTrackGrid(true);
    window_.ShowNotice(QString::fromUtf8(kNoTrackSelected));
    return;
  }
  musik::WriteTrackList(card_file_.Database, card_file_.HeldEntry.record_number, tracks, false);
  card_file_.HeldTracks = tracks;
  // The grid is rebuilt without the final correction: it ends with one empty row.
  FillTrackGrid(false);
  // The selection stays on the same place: the track that moved up, or the new last track.
  const int keep = std::clamp(s, 1, std::max<int>(card_file_.HeldTracks.row_count, 1));
  // The table counts rows without the heading, hence keep - 1. Deleting track 5 of 5 leaves 4, so
  // keep is 4 and table row 3 is selected. With the list now empty, the inner max keeps the
  // clamp's upper bound at 1. The column is -1 when no cell is current, and becomes 0.
  grid_.setCurrentCell(keep - 1, std::max(grid_.currentColumn(), 0));
  window_.SetBusy(false);
}

// Its menu row is on during card entry only.
void TrackListCommands::CDeinlesen1Click() {
  // The tracks read are shown where they land.
  window_.ShowTrackListPage();
  std::vector<musik::CdTrack> toc;
  musik::CdText text;
  std::string error;
  window_.SetBusy(true);
  const bool read = platform_.CdDrive().ReadTableOfContents(toc, text, error);
  window_.SetBusy(false);
  if (!read) {
    window_.ShowNotice(QString::fromStdString(error));
    return;
  }
  const musik::DiscReading disc = musik::ReadDisc(toc, text);
  if (disc.tracks.empty()) {
    window_.ShowNotice(QString::fromUtf8(kNoAudioCd));
    return;
  }
  // Up to here nothing held has changed, so a failed reading, a disc without tracks or a "no"
  // leaves the list as it was.
  if (card_file_.HeldTracks.row_count > 0 && !window_.AskQuestion(QString::fromUtf8("Vorhandene Titel ersetzen?"))) {
    return;
  }
  musik::TrackListRecord tracks;
  // AppendTrack cuts each text to its row capacity and ignores tracks beyond row 100.
  for (const musik::Track& track : disc.tracks) musik::AppendTrack(tracks, track);
  card_file_.HeldTracks = tracks;
  // Without this flag, saving an edited card would leave its stored track list untouched.
  card_file_.TracksReadInEntry = true;
  FillTrackGrid(true);
  grid_.setCurrentCell(0, 0);
  const std::pair<musik::CardField, const std::string*> from_disc[] = {
      {musik::CardField::Titel, &disc.titel},
      {musik::CardField::Herausgeber, &disc.herausgeber},
      {musik::CardField::Gesamtdauer, &disc.gesamtdauer}};
  for (const auto& [field, value] : from_disc) {
    // What the user has already typed wins over the disc, and an empty disc value is skipped.
    if (window_.FieldText(field).isEmpty() && !value->empty()) window_.SetFieldText(field, FromCp1252(*value));
  }
}

// Delete follows the page shown: the selected track on the track list page, otherwise the whole
// card through the callback.
void TrackListCommands::Lschen2Click() {
  if (window_.OnTrackListPage()) {
    DeleteTrack();
  } else {
    delete_card_();
  }
}

void TrackListCommands::BitBtn10Click() { Lschen2Click(); }

// ---- The track grid: grid row 0 is the heading row, rows 1.. the tracks ----

int TrackListCommands::GridRowCount() const { return grid_.rowCount() + 1; }

void TrackListCommands::SetGridRowCount(int rows) {
  // Table items exist for visible rows only. Shrinking drops the items of the removed rows, while
  // their texts stay in grid_cells_; growing brings rows without items, which the loop fills from
  // there.
  rows = std::clamp(rows, 2, static_cast<int>(grid_cells_.size()));
  grid_.setRowCount(rows - 1);
  for (int r = 1; r < rows; ++r) {
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = grid_.item(r - 1, c);
      if (item == nullptr) {
        grid_.setItem(r - 1, c, new QTableWidgetItem(grid_cells_[r][c]));
      } else if (item->text() != grid_cells_[r][c]) {
        item->setText(grid_cells_[r][c]);
      }
    }
  }
}

void TrackListCommands::SetGridCell(int row, int column, const QString& text) {
  // The text is kept even when the row is not visible, so that SetGridRowCount can show it later.
  // `row` must be 0..101 and `column` 0..2, as the array access does not check them.
  grid_cells_[row][column] = text;
  if (row == 0) {
    grid_.setHorizontalHeaderItem(column, new QTableWidgetItem(text));
  } else if (row < GridRowCount()) {
    QTableWidgetItem* item = grid_.item(row - 1, column);
    if (item == nullptr) {
      grid_.setItem(row - 1, column, new QTableWidgetItem(text));
    } else {
      item->setText(text);
    }
  }
}

QString TrackListCommands::GridCell(int row, int column) const { return grid_cells_[row][column]; }

void TrackListCommands::SetGridTrack(int row, const musik::Track& track) {
  SetGridCell(row, 0, FromCp1252(track.titel));
  SetGridCell(row, 1, FromCp1252(track.interpret));
  SetGridCell(row, 2, FromCp1252(track.zeit));
}

void TrackListCommands::FillTrackGrid(bool correct_row_count) {
  // All 100 rows are emptied first, so that a shorter list leaves no texts of the previous card
  // behind.
  for (int r = 1; r <= musik::TrackListRecord::kMaxRows; ++r) {
    for (int c = 0; c < 3; ++c) SetGridCell(r, c, QString());
  }
  int rows = 2;
  SetGridRowCount(rows);
  for (int r = 1; r <= card_file_.HeldTracks.row_count; ++r) {
    SetGridTrack(r, card_file_.HeldTracks.row(r));
    // The count runs one ahead of the tracks: 3 tracks end with 5 rows, the last one empty. The
    // correction below makes that 4. An empty list keeps its 2 rows either way.
    SetGridRowCount(++rows);
  }
  if (correct_row_count && card_file_.HeldTracks.row_count > 0) SetGridRowCount(card_file_.HeldTracks.row_count + 1);
}
