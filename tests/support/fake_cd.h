// FakeCdDevice and FakeSoundOutput: a scripted disc (a table of contents and generated
// samples) and a sound output that records what it was given.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "extras/cd_device.h"

namespace musik::testing {

class FakeCdDevice : public CdDevice {
 public:
  // A disc of three audio tracks of 40, 30 and 20 sectors from sector 0.
  FakeCdDevice();

  // The disc; an empty list is an open drive without a disc. `open_error`: Open fails with it.
  std::vector<CdTrack> disc;
  // The disc's CD-Text; none by default.
  CdText text;
  std::string open_error;
  // Reads of this sector and after fail.
  int32_t bad_sector = -1;
  // What was done, in order: "open", "close", "eject".
  std::vector<std::string> calls;

  // The first four bytes of every generated sector hold its sector number.
  static int32_t SectorNumberOf(const uint8_t* sector);

  bool Open(std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  std::vector<CdTrack> Tracks() const override { return disc; }
  CdText Text() const override { return text; }
  bool ReadSectors(int32_t first, int count, uint8_t* out) override;
  bool Eject(std::string& error) override;

 private:
  bool open_ = false;
};

class FakeSoundOutput : public SoundOutput {
 public:
  // Write waits once a stream holds this many bytes, until Stop: the tests see the player
  // at a known point of the disc.
  std::size_t limit = 4 * kCdSectorBytes;
  std::string start_error;

  // The sector numbers each stream received, one list per Start.
  std::vector<std::vector<int32_t>> Streams() const;
  bool paused() const;
  // Waits (at most 2 s) until the last stream has `sectors` sectors.
  bool WaitForSectors(std::size_t sectors) const;

  bool Start(std::string& error) override;
  bool Write(const uint8_t* pcm, std::size_t bytes) override;
  void SetPaused(bool paused) override;
  void Stop() override;
  int64_t PlayedBytes() const override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::vector<int32_t>> streams_;
  std::size_t stream_bytes_ = 0;
  bool stopped_ = true;
  bool paused_ = false;
};

}  // namespace musik::testing
