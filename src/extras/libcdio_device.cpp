#include "extras/libcdio_device.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace musik {

LibcdioDevice::LibcdioDevice(std::string source) : source_(std::move(source)) {
  // libcdio writes its warnings (no drive, no medium) to stderr; the player reports its own.
  cdio_loglevel_default = CDIO_LOG_ASSERT;
}

LibcdioDevice::~LibcdioDevice() { Close(); }

bool LibcdioDevice::OpenDisc(std::string& error) {
  Close();
  // cdio_open gives NULL when the machine has no CD drive.
  cdio_ = source_.empty() ? cdio_open(nullptr, DRIVER_DEVICE) : cdio_open(source_.c_str(), DRIVER_UNKNOWN);
  if (cdio_ == nullptr) {
    error = "Kein CD-Laufwerk gefunden.";
    return false;
  }
  const char* source = cdio_get_arg(cdio_, "source");
  path_ = source != nullptr ? source : "";

  const track_t first = cdio_get_first_track_num(cdio_);
  const track_t count = cdio_get_num_tracks(cdio_);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) {
    Close();
    error = "Keine Audio-CD im Laufwerk.";
    return false;
  }
  bool any_audio = false;
  for (track_t t = first; t < first + count; ++t) {
    const lsn_t start = cdio_get_track_lsn(cdio_, t);
    const lsn_t last = cdio_get_track_last_lsn(cdio_, t);
    const bool audio = cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO;
    if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start) continue;
    tracks_.push_back({t, start, last - start + 1, audio});
    any_audio = any_audio || audio;
  }
  if (!any_audio) {
    Close();
    error = "Keine Audio-CD im Laufwerk.";
    return false;
  }

  // CD-Text: entry 0 is the disc, entry n track n; libcdio gives the texts as UTF-8.
  if (cdtext_t* cdtext = cdio_get_cdtext(cdio_)) {
    const int last = first + count - 1;
    text_.entries.resize(static_cast<std::size_t>(last) + 1);
    for (int t = 0; t <= last; ++t) {
      auto get = [&](cdtext_field_t field) {
        const char* value = cdtext_get_const(cdtext, field, static_cast<track_t>(t));
        return std::string(value != nullptr ? value : "");
      };
      text_.entries[static_cast<std::size_t>(t)] = {get(CDTEXT_FIELD_TITLE), get(CDTEXT_FIELD_PERFORMER)};
    }
  }
  return true;
}

bool LibcdioDevice::ReadTableOfContents(std::vector<CdTrack>& toc, CdText& text, std::string& error) {
  if (!OpenDisc(error)) return false;
  toc = tracks_;
  text = text_;
  Close();
  return true;
}

bool LibcdioDevice::Open(std::string& error) {
  if (!OpenDisc(error)) return false;
  drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
  if (drive_ == nullptr || cdio_cddap_open(drive_) != 0) {
    Close();
    error = "Die CD kann nicht gelesen werden.";
    return false;
  }
  paranoia_ = cdio_paranoia_init(drive_);
  // Full error correction, but a sector that stays unreadable is skipped instead of retried
  // for ever, so that a scratched disc goes on playing.
  cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  next_sector_ = -1;
  return true;
}

void LibcdioDevice::Close() {
  if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
  paranoia_ = nullptr;
  // The drive structure is closed without the handle; the handle is destroyed once, here.
  if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
  drive_ = nullptr;
  if (cdio_ != nullptr) cdio_destroy(cdio_);
  cdio_ = nullptr;
  tracks_.clear();
  text_ = {};
}

bool LibcdioDevice::ReadSectors(int32_t first, int count, uint8_t* out) {
  if (paranoia_ == nullptr) return false;
  if (first != next_sector_) {
    if (cdio_paranoia_seek(paranoia_, first, SEEK_SET) < 0) return false;
    next_sector_ = first;
  }
  for (int i = 0; i < count; ++i) {
    const int16_t* samples = cdio_paranoia_read(paranoia_, nullptr);
    if (samples == nullptr) return false;
    std::memcpy(out + static_cast<std::size_t>(i) * kCdSectorBytes, samples, kCdSectorBytes);
    ++next_sector_;
  }
  return true;
}

bool LibcdioDevice::Eject(std::string& error) {
  // Ejecting through the handle and then destroying it frees twice on some drivers: the
  // handle goes first and the drive is ejected by its name.
  const std::string path = path_;
  Close();
  if (path.empty() || cdio_eject_media_drive(path.c_str()) != DRIVER_OP_SUCCESS) {
    error = "Die CD kann nicht ausgeworfen werden.";
    return false;
  }
  return true;
}

}  // namespace musik
