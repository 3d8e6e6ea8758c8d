// TForm1 handlers of the track list on the page "Titelverz.".
#include <QAction>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

#include "app/main_window_ui.h"
#include "app/text_ui.h"
#include "cards/track_dialog_ui.h"
#include "cards/track_list.h"
#include "store/card_database.h"

namespace {

const char kListFull[] = "Das Titelverzeichnis ist voll (100 Titel).";
const char kNoTrackSelected[] = "Bitte wählen Sie zuerst einen Titel aus.";

}  // namespace

void TForm1::WireTrackList() {
  BtnBottomDlg2 = new TBtnBottomDlg2(*this);
  OnTriggered("Lschen2", &TForm1::Lschen2Click);
  OnClicked(BitBtn10, &TForm1::BitBtn10Click);

  // SelectedTrackRow follows the grid's current cell (table row 0 is track row 1), so the row
  // the user sees selected is the row that edit and delete work on. The grid starts with the
  // first track row selected. When rows are removed under the current cell (showing another
  // card shrinks the grid first), the grid moves the current cell, selected, to a remaining row.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { StringGrid1SelectCell(row + 1); });
  StringGrid1->setCurrentCell(0, 0);
}

void TForm1::StringGrid1SelectCell(int row) { SelectedTrackRow = static_cast<int16_t>(row); }

void TForm1::AddTrack() {
  // A track list holds 100 rows; a full one takes no further track.
  if (card_file_.HeldTracks.row_count >= musik::TrackListRecord::kMaxRows) {
    ShowNotice(QString::fromUtf8(kListFull));
    return;
  }
  musik::Track preset;
  if (Action(QStringLiteral("Interpretbernehmen1"))->isChecked()) preset.interpret = ToCp1252(Edit2->text());
  const std::optional<musik::Track> input = BtnBottomDlg2->Ask(preset);
  if (!input) return;
  if (!AskQuestion(QStringLiteral("Titel einfügen?"))) return;
  SetBusy(true);
  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldTracks = musik::ReadTrackList(card_file_.Database, card_file_.HeldEntry.record_number);
  // The held list takes the new row only once it is stored.
  musik::TrackListRecord tracks = card_file_.HeldTracks;
  const int n = musik::AppendTrack(tracks, *input);
  if (n == 0) {  // the stored list was full after all
    FillTrackGrid(true);
    ShowNotice(QString::fromUtf8(kListFull));
    return;
  }
  musik::WriteTrackList(card_file_.Database, card_file_.HeldEntry.record_number, tracks, false);
  card_file_.HeldTracks = tracks;
  SetGridTrack(n, card_file_.HeldTracks.row(n));
  SetGridRowCount(GridRowCount() + 1);
  SetBusy(false);
}

void TForm1::EditTrack() {
  const int s = SelectedTrackRow;
  // Only a row that holds a track can be changed (not the empty row after the last track).
  if (s < 1 || s > card_file_.HeldTracks.row_count) {
    ShowNotice(QString::fromUtf8(kNoTrackSelected));
    return;
  }
  const std::optional<musik::Track> input = BtnBottomDlg2->Ask(card_file_.HeldTracks.row(s));
  if (!input) return;
  if (!AskQuestion(QString::fromUtf8("Titel ändern?"))) return;
  SetBusy(true);
  // The held record is the one shown, so it is changed as held and not read again; it takes
  // the change once the change is stored.
  musik::TrackListRecord tracks = card_file_.HeldTracks;
  musik::SetTrack(tracks, s, *input);
  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  musik::WriteTrackList(card_file_.Database, card_file_.HeldEntry.record_number, tracks, false);
  card_file_.HeldTracks = tracks;
  SetGridTrack(s, card_file_.HeldTracks.row(s));
  SetBusy(false);
}

void TForm1::DeleteTrack() {
  const int s = SelectedTrackRow;
  if (s < 1 || s > card_file_.HeldTracks.row_count) {
    ShowNotice(QString::fromUtf8(kNoTrackSelected));
    return;
  }
  if (!AskQuestion(QString::fromUtf8("Aktuellen Titel löschen?"))) return;
  SetBusy(true);
  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldTracks = musik::ReadTrackList(card_file_.Database, card_file_.HeldEntry.record_number);
  musik::TrackListRecord tracks = card_file_.HeldTracks;
  if (!musik::DeleteTrackRow(tracks, s)) {  // the stored list is shorter than the one shown
    FillTrackGrid(true);
    ShowNotice(QString::fromUtf8(kNoTrackSelected));
    return;
  }
  musik::WriteTrackList(card_file_.Database, card_file_.HeldEntry.record_number, tracks, false);
  card_file_.HeldTracks = tracks;
  // The grid is rebuilt without the final correction: it ends with one empty row.
  FillTrackGrid(false);
  // The selection stays on the same place: the track that moved up, or the new last track.
  const int keep = std::clamp(s, 1, std::max<int>(card_file_.HeldTracks.row_count, 1));
  StringGrid1->setCurrentCell(keep - 1, std::max(StringGrid1->currentColumn(), 0));
  SetBusy(false);
}

void TForm1::Lschen2Click() {
  if (OnTrackListPage()) {
    DeleteTrack();
  } else {
    DeleteCurrentCard();
  }
}

void TForm1::BitBtn10Click() {
  if (OnTrackListPage()) {
    DeleteTrack();
  } else {
    DeleteCurrentCard();
  }
}
