/*
 * Turns a table of contents and CD-Text into the texts of a card. ReadDisc first checks whether
 * anything follows the last audio track, then goes through the audio tracks once, adding up
 * sectors and building rows. Texts are converted to code page 1252 before they are cut.
 */
#include "extras/cd_reading.h"

#include <algorithm>

#include "cards/track_list.h"
#include "store/cp1252.h"

namespace musik {

// A negative time gives "0:00".
std::string PlayingTime(int32_t seconds) {
  seconds = std::max<int32_t>(seconds, 0);
  const int32_t rest = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

DiscReading ReadDisc(const std::vector<CdTrack>& toc, const CdText& text) {
  DiscReading reading;
  const CdTextFields disc = text.Entry(0);
  reading.titel = CutText(Utf8ToCp1252(disc.title), CardFieldLayout(CardField::Titel).capacity);
  reading.herausgeber = CutText(Utf8ToCp1252(disc.performer), CardFieldLayout(CardField::Herausgeber).capacity);

  // The last audio track; when a data track follows it, the disc is an Enhanced CD.
  std::size_t last_audio = toc.size();
  for (std::size_t i = 0; i < toc.size(); ++i) {
    if (toc[i].audio) last_audio = i;
  }
  const bool enhanced = last_audio < toc.size() && last_audio + 1 < toc.size();

  int64_t total_sectors = 0;
  for (std::size_t i = 0; i < toc.size(); ++i) {
    const CdTrack& t = toc[i];
    if (!t.audio) continue;
    int32_t sectors = std::max<int32_t>(t.sector_count, 0);
    // With 30000 sectors, 18600 remain and the row shows "4:08"; a track no longer than the gap
    // keeps its full length.
    if (enhanced && i == last_audio && sectors > kEnhancedCdGapSectors) sectors -= kEnhancedCdGapSectors;
    total_sectors += sectors;
    // Skips the row but not the sum above, so the total time also covers tracks beyond the row
    // limit.
    if (reading.tracks.size() == static_cast<std::size_t>(TrackListRecord::kMaxRows)) continue;

    const CdTextFields fields = text.Entry(t.number);
    Track track;
    track.titel = fields.title.empty() ? "Titel " + std::to_string(t.number) : Utf8ToCp1252(fields.title);
    track.interpret = Utf8ToCp1252(fields.performer.empty() ? disc.performer : fields.performer);
    track.zeit = PlayingTime(sectors / kCdSectorsPerSecond);
    reading.tracks.push_back(CutTrack(track));
  }
  // Divides the summed sectors, not the rounded rows: two tracks of 149 sectors show "0:01" each
  // but "0:03" in total.
  reading.gesamtdauer = CutText(PlayingTime(static_cast<int32_t>(total_sectors / kCdSectorsPerSecond)),
                                CardFieldLayout(CardField::Gesamtdauer).capacity);
  return reading;
}

}  // namespace musik
