// Reading a disc into a card: the track rows, titles and playing times from the disc's table
// of contents and CD-Text.
#pragma once

#include <string>
#include <vector>

#include "extras/cd_device.h"
#include "store/records.h"

namespace musik {

// The gap between the two sessions of an Enhanced CD (lead-out, lead-in and pregap of the
// data session): the table of contents counts it into the last audio track.
inline constexpr int32_t kEnhancedCdGapSectors = 11400;

// What a disc gives a card. Texts are code page 1252, cut to what the card stores.
struct DiscReading {
  std::vector<Track> tracks;  // one per audio track, at most 100
  std::string titel;          // the disc's CD-Text title, or empty
  std::string herausgeber;    // the disc's CD-Text performer, or empty
  std::string gesamtdauer;    // the playing time of the audio tracks, "m:ss"
};

// A playing time of whole seconds as "m:ss" ("4:05", "74:12").
std::string PlayingTime(int32_t seconds);

// One row per audio track in disc order, with the time of its sectors (75 a second, the last
// audio track of an Enhanced CD without the gap to the data session); the title and
// performer from the track's CD-Text, a missing title as "Titel <n>" (n: the track's number
// on the disc), a missing performer as the disc's performer.
DiscReading ReadDisc(const std::vector<CdTrack>& toc, const CdText& text);

}  // namespace musik
