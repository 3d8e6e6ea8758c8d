/*
 * Reads and encodes one stored card before a canvas job begins, then draws the frame, the two
 * headings and the track rows from fixed coordinates.
 */
#include "print/cassette_inlay.h"

#include <array>

#include "print/card_printouts.h"

namespace musik {
namespace {

constexpr int kLeft = 10;
constexpr int kRight = 1200;
constexpr int kTop = 10;
constexpr int kBottom = 1860;
constexpr int kFirstRule = 200;
constexpr int kSecondRule = 400;
constexpr int kTextX = 50;
constexpr int kTimeX = 570;
constexpr int kFirstRowY = 410;
constexpr int kRowStep = 30;

}  // namespace

void DrawCassetteInlay(PrinterCanvas& canvas, std::string_view titel, std::string_view herausgeber,
                       const TrackListView& tracks) {
  canvas.Line(kLeft, kTop, kRight, kTop);
  canvas.Line(kLeft, kTop, kLeft, kBottom);
  canvas.Line(kRight, kTop, kRight, kBottom);
  canvas.Line(kLeft, kBottom, kRight, kBottom);
  canvas.Line(kLeft, kFirstRule, kRight, kFirstRule);
  canvas.Line(kLeft, kSecondRule, kRight, kSecondRule);
  canvas.Font("Arial", 16);
  canvas.Text(kTextX, 220, titel);
  canvas.Text(kTextX, 300, herausgeber);
  // QtPrinter keeps the last font set, so text printouts after an inlay also use this one.
  canvas.Font("Arial", 8);
  for (int r = 1; r <= kInlayMaxRows; ++r) {
    const std::string_view title = tracks.title(r);
    // A gap ends the list: rows after it are not drawn even if they have a title.
    if (title.empty()) break;
    // Row 1 lies at 410 and row 35 at 410 + 30 * 34 = 1430, above the frame's bottom at 1860.
    const int y = kFirstRowY + kRowStep * (r - 1);
    canvas.Text(kTextX, y, title);
    if (!tracks.time(r).empty()) canvas.Text(kTimeX, y, tracks.time(r));
  }
}

bool PrintCassetteInlay(const CardDatabase& db, int32_t position, PrinterCanvas& canvas) {
  // An IoError thrown here leaves no job open; PrinterCanvas has no call to abort one.
  const CardAt at = ReadStoredCardAt(db, position);
  // The view passed to the drawing reads these bytes, so they must outlive that call.
  std::array<uint8_t, TrackListRecord::kSize> list_bytes;
  EncodeTrackList(at.tracks, list_bytes);
  if (!canvas.Begin()) return false;
  DrawCassetteInlay(canvas, at.card[CardField::Titel], at.card[CardField::Herausgeber],
                    TrackListView(list_bytes.data()));
  canvas.End();
  return true;
}

}  // namespace musik
