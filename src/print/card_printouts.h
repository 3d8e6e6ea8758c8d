// The printed lines of cards and lists: CardBlock, SeparatorLine, TrackRowLine, ListLine, and
// the print runs over a database that write them to a PrinterTextDevice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "print/printer_ports.h"
#include "scan/scan.h"
#include "store/card_database.h"

namespace musik {

inline constexpr std::size_t kCardSeparatorLength = 112;
inline constexpr std::size_t kListSeparatorLength = 109;

// The line between the parts of a card block: 112 hyphens.
std::string SeparatorLine();
// Row r of a track list: Titel, "  /  ", Interpret, "  /  ", Zeit.
std::string TrackRowLine(const TrackListView& tracks, int r);
// One card of a list printout: Titel, " / ", and the fields of columns 2 and 3 of the list
// layout (1: Herausgeber, Art; 2: Art, Klassifizierung; any other: Art, Jahr).
std::string ListLine(const CardView& card, int layout);

// The card at an index position for a printout of that one card: LastIndex, the index entry,
// the card and its track list, each file opened, read and closed in turn. A position past
// LastIndex (a database without cards keeps old entries in its index) names no card and is
// IoError 100, like a read past the end of the index.
CardAt ReadStoredCardAt(const CardDatabase& db, int32_t position);

// Single form: the current card, nothing after its track list. Run form: one card of many,
// followed by empty lines that part it from the next.
enum class BlockForm { kSingle, kRun };

// Writes the card block; `tracks` null leaves the track list out.
void WriteCardBlock(PrinterTextDevice& device, const CardView& card, const TrackListView* tracks, BlockForm form);

// The current card's block in single form as one print job; `tracks` null leaves the track
// list out. False when the device could not be opened.
bool PrintCard(const CardRecord& card, const TrackListRecord* tracks, PrinterTextDevice& device);

// Which cards a run prints.
enum class CardFilter { kAll, kMarked };

// The print runs. Each reads LastIndex, opens the database files, then the device, walks the
// index in title order, closes the files and then the device. A database error during the
// walk aborts the print job and is passed on. False when the device could not be opened:
// then nothing is printed. The walk reports to `progress`; when it is stopped the job is
// aborted as on an error and Cancelled passed on.

// The card blocks in run form of all or the marked cards.
bool PrintCards(const CardDatabase& db, CardFilter filter, bool with_tracks, PrinterTextDevice& device,
                Progress* progress = nullptr);
// A heading line, the 109-hyphen separator, and one ListLine per card printed.
bool PrintCardList(const CardDatabase& db, CardFilter filter, std::string_view heading, int layout,
                   PrinterTextDevice& device, Progress* progress = nullptr);
// The card blocks in run form of every card that contains the term in one of its nine fields.
bool PrintCardsWithTerm(const CardDatabase& db, std::string_view term, bool with_tracks, PrinterTextDevice& device,
                        Progress* progress = nullptr);

}  // namespace musik
