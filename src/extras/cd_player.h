// CdPlayer: the state of the CD player window: the open device, the position on the disc,
// and the worker thread that reads the audio from the disc into the sound output.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "extras/cd_device.h"

namespace musik {

class CdPlayer {
 public:
  enum class State { kClosed, kStopped, kPlaying, kPaused };

  CdPlayer(CdDevice& device, SoundOutput& output);
  ~CdPlayer();  // stops and closes
  CdPlayer(const CdPlayer&) = delete;
  CdPlayer& operator=(const CdPlayer&) = delete;

  // Closes the device if it is open, then opens it; the position is the first audio track.
  // Nothing plays. False with the device's message in `error`.
  bool Open(std::string& error);
  // Stops playback and closes the device; nothing when none is open.
  void Close();

  // The six buttons, on the open device (without one they do nothing). Play plays from the
  // position to the end of the disc, or resumes a pause. Pause holds playback, or resumes it.
  // Stop ends it and goes back to the start of the track. Next goes to the next audio track,
  // Prev to the start of the track, or to the previous one within the first two seconds;
  // while playing, playback goes on from there. Eject stops, closes and ejects.
  bool Play(std::string& error);
  void Pause();
  void Stop();
  void Next();
  void Prev();
  bool Eject(std::string& error);

  // Checks the worker: the end of the disc stops playback, and a read failure stops it and
  // sets `error` (once). Call it regularly while playing.
  State Poll(std::string& error);
  State state() const { return state_; }
  const std::vector<CdTrack>& tracks() const { return tracks_; }
  // The number of the track at the position (0 without a device) and the time into it.
  int TrackNumber() const;
  int ElapsedSeconds() const;

 private:
  int32_t Position() const;
  // The index in tracks_ of the track holding `sector` (the last one before it otherwise).
  std::size_t TrackIndexAt(int32_t sector) const;
  void MoveTo(std::size_t track_index);
  bool StartWorker(int32_t from, std::string& error);
  void StopWorker();
  void Work(int32_t from, int32_t end);

  CdDevice& device_;
  SoundOutput& output_;
  std::vector<CdTrack> tracks_;
  State state_ = State::kClosed;
  int32_t position_ = 0;   // while stopped or closed
  int32_t play_from_ = 0;  // the sector the running stream started at
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> read_failed_{false};
  std::atomic<int64_t> written_{0};
  std::string pending_error_;  // of a restart after Next or Prev, for the next Poll
};

}  // namespace musik
