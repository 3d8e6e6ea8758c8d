// The cassette inlay: a ruled frame, the card's Titel and Herausgeber in large type and its
// track titles and times in small type, drawn on the printer canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include "print/printer_ports.h"
#include "scan/scan.h"
#include "store/card_database.h"

namespace musik {

// At most this many track rows fit below the second rule.
inline constexpr int kInlayMaxRows = 35;

// Draws the frame, the two rules, Titel and Herausgeber in "Arial" 16 points, then in 8 points
// the Titel and Zeit of the track rows 1, 2, ... up to the first row without a Titel (the
// stored row count is not consulted), at most kInlayMaxRows rows.
void DrawCassetteInlay(PrinterCanvas& canvas, std::string_view titel, std::string_view herausgeber,
                       const TrackListView& tracks);

// Reads the card at the index position (ReadStoredCardAt) and prints its inlay as one job of
// one page. False when the canvas could not begin a job: then nothing is printed.
bool PrintCassetteInlay(const CardDatabase& db, int32_t position, PrinterCanvas& canvas);

}  // namespace musik
