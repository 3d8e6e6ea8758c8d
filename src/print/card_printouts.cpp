/*
 * Writes cards as text to a printer device, as full blocks or as one-line list rows. The printouts
 * over many cards hand a walk to PrintRun, which opens the scan and then the device, lets the walk
 * filter and write, and ends the job. PrintCard prints one record without a scan. Full blocks come
 * from WriteCardBlock either way, so a card looks the same alone as in a run, apart from blank
 * lines. A result of false means the device did not open.
 */
#include "print/card_printouts.h"

#include <array>
#include <initializer_list>

#include "store/io_error.h"

namespace musik {
namespace {

// Sums the lengths first, so the line is allocated once however many parts it has.
std::string Concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string line;
  line.reserve(size);
  for (std::string_view p : parts) line += p;
  return line;
}

// Runs the walk with the device open: an error aborts the job, else the files are closed
// (the scan ends) before the job is.
template <class Walk>
bool PrintRun(const CardDatabase& db, ScanFiles files, PrinterTextDevice& device, Progress* progress,
              const Walk& walk) {
  const int32_t last_index = ReadLastIndex(db);
  {
    CardScan scan(db, last_index, files);
    scan.ReportTo(progress);
    // Opened only after LastIndex is read and the scan is set up: an error thrown before this
    // point starts no print job.
    if (!device.Open()) return false;
    try {
      walk(scan);
    } catch (...) {
      device.Abort();
      throw;
    }
  }
  device.Close();
  return true;
}

// The run-form block of the item's card, with its own track list when asked for.
void WriteRunBlock(PrinterTextDevice& device, const ScanItem& item, const CardView& card, bool with_tracks) {
  if (!with_tracks) {
    WriteCardBlock(device, card, nullptr, BlockForm::kRun);
    return;
  }
  // Needs a scan opened with its track files, so `with_tracks` must agree with the ScanFiles given
  // to PrintRun.
  const TrackListView tracks = item.tracks();
  WriteCardBlock(device, card, &tracks, BlockForm::kRun);
}

}  // namespace

std::string SeparatorLine() { return std::string(kCardSeparatorLength, '-'); }

std::string TrackRowLine(const TrackListView& tracks, int r) {
  return Concat({tracks.title(r), "  /  ", tracks.performer(r), "  /  ", tracks.time(r)});
}

// Layout 1 gives Titel / Herausgeber / Art, layout 2 Titel / Art / Klassifizierung, and any other
// value Titel / Art / Jahr, the same columns as ListColumnsOf documents for the list dialog.
std::string ListLine(const CardView& card, int layout) {
  const CardField second = layout == 1 ? CardField::Herausgeber : CardField::Art;
  const CardField third = layout == 1 ? CardField::Art : layout == 2 ? CardField::Klassifizierung : CardField::Jahr;
  return Concat({card[CardField::Titel], " / ", card[second], " / ", card[third]});
}

// A null `tracks` leaves out the track section with its separator. The run form adds blank lines
// to set blocks apart: one after the remark, one after the tracks and two at the end, so four with
// tracks and three without.
void WriteCardBlock(PrinterTextDevice& device, const CardView& card, const TrackListView* tracks, BlockForm form) {
  const std::string separator = SeparatorLine();
  device.WriteLine("");
  // An unmarked card still gets this line, empty, so the title stands at the same height in every
  // block.
  device.WriteLine(card.marked() == 1 ? "*" : "");
  device.WriteLine(Concat({"Titel\t\t: ", card[CardField::Titel]}));
  device.WriteLine(separator);
  device.WriteLine(Concat({"Herausgeber\t: ", card[CardField::Herausgeber]}));
  device.WriteLine("");
  device.WriteLine(Concat({"Klassifizierung\t: ", card[CardField::Klassifizierung], "\tBewertung\t: ",
                           card[CardField::Bewertung]}));
  device.WriteLine("");
  device.WriteLine(Concat({"Jahr\t\t: ", card[CardField::Jahr], "\tArt\t: ", card[CardField::Art]}));
  device.WriteLine(Concat({"Preis\t\t: ", card[CardField::Preis], "\tGesamtdauer\t: ", card[CardField::Gesamtdauer]}));
  device.WriteLine("");
  device.WriteLine(separator);
  device.WriteLine("Bemerkung:");
  // A remark of several lines keeps its CR LF; the device starts a new line at each.
  device.WriteLine(card[CardField::Bemerkung]);
  if (form == BlockForm::kRun) device.WriteLine("");
  if (tracks != nullptr) {
    device.WriteLine(separator);
    // Track rows count from 1, so the last one is row_count() itself.
    for (int r = 1; r <= tracks->row_count(); ++r) device.WriteLine(TrackRowLine(*tracks, r));
    if (form == BlockForm::kRun) device.WriteLine("");
  }
  if (form == BlockForm::kRun) {
    device.WriteLine("");
    device.WriteLine("");
  }
}

// Turns the `exists` flag of ReadCardAt into an exception, so callers get only a card that is
// there.
CardAt ReadStoredCardAt(const CardDatabase& db, int32_t position) {
  CardAt at = ReadCardAt(db, position);
  if (!at.exists) throw IoError(kReadPastEof);
  return at;
}

bool PrintCard(const CardRecord& card, const TrackListRecord* tracks, PrinterTextDevice& device) {
  // The views read the stored byte form, so the record is encoded first and can then go through
  // the same WriteCardBlock as scanned cards.
  std::array<uint8_t, CardRecord::kSize> card_bytes;
  EncodeCard(card, card_bytes);
  std::array<uint8_t, TrackListRecord::kSize> list_bytes;
  if (tracks != nullptr) EncodeTrackList(*tracks, list_bytes);
  // Without `tracks` the bytes under this view are unset; the call below passes null then, so they
  // are not printed.
  const TrackListView list(list_bytes.data());
  if (!device.Open()) return false;
  WriteCardBlock(device, CardView(card_bytes.data()), tracks != nullptr ? &list : nullptr, BlockForm::kSingle);
  device.Close();
  return true;
}

bool PrintCards(const CardDatabase& db, CardFilter filter, bool with_tracks, PrinterTextDevice& device,
                Progress* progress) {
  return PrintRun(db, {.cards = true, .tracks = with_tracks}, device, progress, [&](CardScan& scan) {
    // Of the marked cards only a few may need their track list: those are not fetched ahead.
    const ScanFiles prefetch = filter == CardFilter::kMarked ? ScanFiles{.cards = true} : scan.files();
    scan.ForEach(
        0,
        [&](const ScanItem& item) {
          const CardView card = item.card();
          // Tested before WriteRunBlock, so a skipped card does not ask for its track list. Only
          // the value 1 counts as marked.
          if (filter == CardFilter::kMarked && card.marked() != 1) return;
          WriteRunBlock(device, item, card, with_tracks);
        },
        prefetch);
  });
}

bool PrintCardList(const CardDatabase& db, CardFilter filter, std::string_view heading, int layout,
                   PrinterTextDevice& device, Progress* progress) {
  return PrintRun(db, {.cards = true}, device, progress, [&](CardScan& scan) {
    // The heading is written inside the walk because the device is open only there; it is printed
    // even if no card passes the filter.
    device.WriteLine(heading);
    device.WriteLine(std::string(kListSeparatorLength, '-'));
    scan.ForEach(0, [&](const ScanItem& item) {
      const CardView card = item.card();
      if (filter == CardFilter::kMarked && card.marked() != 1) return;
      device.WriteLine(ListLine(card, layout));
    });
  });
}

bool PrintCardsWithTerm(const CardDatabase& db, std::string_view term, bool with_tracks, PrinterTextDevice& device,
                        Progress* progress) {
  // Built once and used for every card of the walk.
  const TermMatcher matcher(term);
  return PrintRun(db, {.cards = true, .tracks = with_tracks}, device, progress, [&](CardScan& scan) {
    // The track lists are read only for the hits, so they are not fetched ahead of the walk.
    scan.ForEach(
        0,
        [&](const ScanItem& item) {
          const CardView card = item.card();
          if (CardContainsTerm(card, matcher)) WriteRunBlock(device, item, card, with_tracks);
        },
        ScanFiles{.cards = true});
  });
}

}  // namespace musik
