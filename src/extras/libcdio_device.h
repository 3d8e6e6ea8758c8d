// LibcdioDevice: the CD drive through libcdio, with the audio read digitally by libcdio's
// paranoia reader (the drive's own analog output reaches no speaker on most machines).
#pragma once

#include <string>
#include <vector>

#include "extras/cd_device.h"

struct _CdIo;
struct cdrom_drive_s;
struct cdrom_paranoia_s;

namespace musik {

class LibcdioDevice : public CdDevice {
 public:
  // The machine's CD drive, or with `source` a drive or disc image by its path.
  explicit LibcdioDevice(std::string source = {});
  ~LibcdioDevice() override;

  bool Open(std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return cdio_ != nullptr; }
  std::vector<CdTrack> Tracks() const override { return tracks_; }
  CdText Text() const override { return text_; }
  bool ReadTableOfContents(std::vector<CdTrack>& toc, CdText& text, std::string& error) override;
  bool ReadSectors(int32_t first, int count, uint8_t* out) override;
  bool Eject(std::string& error) override;

 private:
  // Opens the drive and reads the table of contents and the CD-Text, without the reader.
  bool OpenDisc(std::string& error);

  std::string source_;
  _CdIo* cdio_ = nullptr;
  cdrom_drive_s* drive_ = nullptr;
  cdrom_paranoia_s* paranoia_ = nullptr;
  std::string path_;
  std::vector<CdTrack> tracks_;
  CdText text_;
  int32_t next_sector_ = -1;  // where the paranoia reader stands
};

}  // namespace musik
