// The ports of the CD player: the CD drive with its disc, and the sound output the audio is
// played through. The program uses libcdio and Qt Multimedia; tests use a scripted disc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace musik {

// Red Book audio: 75 sectors a second, each 588 stereo samples of 16 bits at 44.1 kHz.
inline constexpr std::size_t kCdSectorBytes = 2352;
inline constexpr int kCdSectorsPerSecond = 75;

// One entry of the disc's table of contents.
struct CdTrack {
  int number = 0;            // as the disc numbers it (usually 1..)
  int32_t first_sector = 0;  // logical sector number
  int32_t sector_count = 0;
  bool audio = true;
  bool operator==(const CdTrack&) const = default;
};

// The CD-Text of a disc: entry 0 holds the disc's own title and performer, entry n those of
// track n. A field the disc leaves out is empty; no entries at all: the disc has no CD-Text.
// Texts are UTF-8, as libcdio gives them.
struct CdTextFields {
  std::string title;
  std::string performer;
  bool operator==(const CdTextFields&) const = default;
};
struct CdText {
  std::vector<CdTextFields> entries;
  // The fields of entry n, or empty fields when the disc has none for it.
  CdTextFields Entry(int n) const {
    return n >= 0 && static_cast<std::size_t>(n) < entries.size() ? entries[static_cast<std::size_t>(n)] : CdTextFields{};
  }
};

// The CD drive. Open, Close, Tracks and Eject are called on the user-interface thread;
// ReadSectors on the player's worker thread while the device is open.
class CdDevice {
 public:
  virtual ~CdDevice() = default;
  // Opens the drive and reads the table of contents. Without a drive, or without a disc
  // with audio tracks, it returns false and sets `error` to a German message.
  virtual bool Open(std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::vector<CdTrack> Tracks() const = 0;
  // The CD-Text read by Open; none for a drive or disc without it.
  virtual CdText Text() const { return {}; }
  // Reads the table of contents and CD-Text of the disc without opening it for playing, and
  // leaves the device closed; false with a German message as Open gives it.
  virtual bool ReadTableOfContents(std::vector<CdTrack>& toc, CdText& text, std::string& error);
  // Reads `count` audio sectors from `first` into out (count * kCdSectorBytes bytes).
  virtual bool ReadSectors(int32_t first, int count, uint8_t* out) = 0;
  // Closes the device and ejects the disc; false with a German message in `error`.
  virtual bool Eject(std::string& error) = 0;
};

// The sound output for CD audio (44.1 kHz, 16-bit little-endian stereo). Start, SetPaused,
// Stop and PlayedBytes are called on the user-interface thread; Write on the worker thread.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Begins a new stream; false with a German message when there is no sound output.
  virtual bool Start(std::string& error) = 0;
  // Queues audio. It waits while the queue is full and returns false once Stop() is called.
  virtual bool Write(const uint8_t* pcm, std::size_t bytes) = 0;
  virtual void SetPaused(bool paused) = 0;
  // Ends the stream at once: queued audio is dropped and a waiting Write returns false.
  virtual void Stop() = 0;
  // The bytes of the stream played so far.
  virtual int64_t PlayedBytes() const = 0;
};

// The drive and sound output of a platform that has neither: the player says so.
class NoCdDevice : public CdDevice {
 public:
  bool Open(std::string& error) override;
  void Close() override {}
  bool IsOpen() const override { return false; }
  std::vector<CdTrack> Tracks() const override { return {}; }
  bool ReadSectors(int32_t, int, uint8_t*) override { return false; }
  bool Eject(std::string& error) override;
};

class NoSoundOutput : public SoundOutput {
 public:
  bool Start(std::string& error) override;
  bool Write(const uint8_t*, std::size_t) override { return false; }
  void SetPaused(bool) override {}
  void Stop() override {}
  int64_t PlayedBytes() const override { return 0; }
};

}  // namespace musik
