// The CD insert: the front (Titel, Herausgeber, Jahr, Art) and the tray card with its two
// spines and the track list, drawn on the printer canvas with thin cut marks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "print/printer_ports.h"
#include "scan/progress.h"
#include "scan/scan.h"
#include "store/card_database.h"

namespace musik {

// Sizes in canvas units (1/300 inch).
inline constexpr int kCdFrontSize = 1417;   // 120 mm square
inline constexpr int kCdTrayWidth = 1783;   // 151 mm, the two spines included
inline constexpr int kCdTrayHeight = 1394;  // 118 mm
inline constexpr int kCdSpineWidth = 77;    // 6.5 mm
// How far the cut marks reach out from a piece's outline.
inline constexpr int kCdMarkReach = 59;  // 5 mm
// Above this many track rows the tray card lists them in two columns.
inline constexpr int kCdOneColumnRows = 20;

// The text cut at its end, with "…" in its place, to reach at most `width` in the canvas's
// current font; a text that fits stays as it is.
std::string FitText(PrinterCanvas& canvas, std::string_view text, int width);

// The front with its top left corner at (x, y): the outline and its cut marks, the Titel in
// large type (in up to three lines), the Herausgeber below it and Jahr and Art at the foot.
void DrawCdFront(PrinterCanvas& canvas, int x, int y, const CardView& card);
// The tray card with its top left corner at (x, y): the outline, the two fold lines and the
// cut marks; on each spine Titel and Herausgeber read from bottom to top; between them the
// Titel and Herausgeber as a heading, the track rows 1 to the row count with their numbers and
// times (in two columns above kCdOneColumnRows rows, the type made smaller until all fit) and
// the Gesamtdauer at the foot.
void DrawCdTray(PrinterCanvas& canvas, int x, int y, const CardView& card, const TrackListView& tracks);

// One card's insert from the top of the current page: the front and below it the tray card
// when both fit the page's printable area, else the tray card on a new page. Both are centred
// across the page. The printer's font is "Arial" at 8 points afterwards, as after the
// cassette inlay.
void DrawCdInsert(PrinterCanvas& canvas, const CardView& card, const TrackListView& tracks);

// Reads the card at the index position (ReadStoredCardAt) and prints its insert as one job.
// False when the canvas could not begin a job: then nothing is printed.
bool PrintCdInsert(const CardDatabase& db, int32_t position, PrinterCanvas& canvas);
// The inserts of the marked cards in title order as one job, each card from a new page. A
// database error or a stop through `progress` aborts the job and is passed on. False when the
// canvas could not begin a job.
bool PrintMarkedCdInserts(const CardDatabase& db, PrinterCanvas& canvas, Progress* progress = nullptr);

}  // namespace musik
