/*
 * Plays a CD with one worker thread that copies sectors from the device into the sound output,
 * while the calling thread moves the player between closed, stopped, playing and paused. The
 * position is stored while stopped and worked out from the bytes played while a stream runs.
 * StartWorker and StopWorker bracket a stream, and the worker has to be joined before the state
 * leaves playing or paused. The worker reports back through atomics alone; Poll turns them into a
 * stop or an error, so it has to be called regularly.
 */
#include "extras/cd_player.h"

#include <algorithm>

namespace musik {
namespace {

// Sectors read and queued at a time: about a fifth of a second.
constexpr int kSectorsPerRead = 16;
// Within this time into a track, Prev goes to the previous track.
constexpr int32_t kPrevGoesBackSectors = 2 * kCdSectorsPerSecond;

}  // namespace

CdPlayer::CdPlayer(CdDevice& device, SoundOutput& output) : device_(device), output_(output) {}

// The worker has to be joined here: destroying a std::thread that is still joinable ends the
// program.
CdPlayer::~CdPlayer() { Close(); }

bool CdPlayer::Open(std::string& error) {
  Close();
  if (!device_.Open(error)) return false;
  tracks_ = device_.Tracks();
  const auto first_audio = std::find_if(tracks_.begin(), tracks_.end(), [](const CdTrack& t) { return t.audio; });
  if (first_audio == tracks_.end()) {
    // state_ is still kClosed, so a later Close would skip the device; it has to be closed here.
    device_.Close();
    tracks_.clear();
    error = "Keine Audio-CD im Laufwerk.";
    return false;
  }
  position_ = first_audio->first_sector;
  state_ = State::kStopped;
  return true;
}

void CdPlayer::Close() {
  if (state_ == State::kClosed) return;
  StopWorker();
  device_.Close();
  tracks_.clear();
  state_ = State::kClosed;
}

bool CdPlayer::Play(std::string& error) {
  switch (state_) {
    case State::kClosed:
    case State::kPlaying: return true;
    case State::kPaused:
      output_.SetPaused(false);
      state_ = State::kPlaying;
      return true;
    case State::kStopped: return StartWorker(position_, error);
  }
  return true;
}

void CdPlayer::Pause() {
  if (state_ == State::kPlaying) {
    output_.SetPaused(true);
    state_ = State::kPaused;
  } else if (state_ == State::kPaused) {
    output_.SetPaused(false);
    state_ = State::kPlaying;
  }
}

void CdPlayer::Stop() {
  if (state_ == State::kClosed) return;
  StopWorker();
  // StopWorker has just stored the sector reached, so this finds the track that was sounding, not
  // the one playback began with.
  position_ = tracks_[TrackIndexAt(position_)].first_sector;
  state_ = State::kStopped;
}

void CdPlayer::Next() {
  if (state_ == State::kClosed) return;
  for (std::size_t j = TrackIndexAt(Position()) + 1; j < tracks_.size(); ++j) {
    if (tracks_[j].audio) {
      MoveTo(j);
      return;
    }
  }
}

void CdPlayer::Prev() {
  if (state_ == State::kClosed) return;
  const int32_t position = Position();
  const std::size_t current = TrackIndexAt(position);
  // For a track starting at sector 1000, position 1149 goes to the previous audio track and 1150
  // restarts this one. With no earlier audio track the current one restarts too.
  if (position - tracks_[current].first_sector < kPrevGoesBackSectors) {
    for (std::size_t j = current; j-- > 0;) {
      if (tracks_[j].audio) {
        MoveTo(j);
        return;
      }
    }
  }
  MoveTo(current);
}

bool CdPlayer::Eject(std::string& error) {
  if (state_ == State::kClosed) return true;
  StopWorker();
  tracks_.clear();
  // The player counts as closed even when the eject below fails.
  state_ = State::kClosed;
  return device_.Eject(error);
}

CdPlayer::State CdPlayer::Poll(std::string& error) {
  if (!pending_error_.empty()) {
    error = pending_error_;
    pending_error_.clear();
  }
  // finished_ only says that reading has ended, and queued audio may still be sounding. The end
  // therefore counts once the played bytes come within one sector of written_, while a read
  // failure stops at once and drops the queue.
  if ((state_ == State::kPlaying || state_ == State::kPaused) && finished_) {
    if (read_failed_) {
      StopWorker();
      state_ = State::kStopped;
      error = "Die CD kann nicht gelesen werden.";
    } else if (output_.PlayedBytes() + static_cast<int64_t>(kCdSectorBytes) >= written_) {
      // The end of the disc: back to the first audio track.
      StopWorker();
      state_ = State::kStopped;
      position_ = std::find_if(tracks_.begin(), tracks_.end(), [](const CdTrack& t) { return t.audio; })->first_sector;
    }
  }
  return state_;
}

int CdPlayer::TrackNumber() const {
  if (state_ == State::kClosed || tracks_.empty()) return 0;
  return tracks_[TrackIndexAt(Position())].number;
}

int CdPlayer::ElapsedSeconds() const {
  if (state_ == State::kClosed || tracks_.empty()) return 0;
  const int32_t position = Position();
  return (position - tracks_[TrackIndexAt(position)].first_sector) / kCdSectorsPerSecond;
}

// With play_from_ 1000 and 235200 bytes played, 100 whole sectors have passed and the result is
// 1100.
int32_t CdPlayer::Position() const {
  if (state_ != State::kPlaying && state_ != State::kPaused) return position_;
  return play_from_ + static_cast<int32_t>(output_.PlayedBytes() / static_cast<int64_t>(kCdSectorBytes));
}

// Relies on tracks_ being in ascending sector order. A sector before the first track gives 0, and
// so does an empty list, so callers that index with the result need at least one track.
std::size_t CdPlayer::TrackIndexAt(int32_t sector) const {
  std::size_t index = 0;
  for (std::size_t j = 0; j < tracks_.size(); ++j) {
    if (tracks_[j].first_sector <= sector) index = j;
  }
  return index;
}

void CdPlayer::MoveTo(std::size_t track_index) {
  const bool playing = state_ == State::kPlaying;
  StopWorker();
  position_ = tracks_[track_index].first_sector;
  // Set before the restart, because StartWorker changes state_ only once a stream really begins.
  state_ = State::kStopped;
  // A pause ends with the move; playback goes on at the new track.
  if (playing) StartWorker(position_, pending_error_);
}

bool CdPlayer::StartWorker(int32_t from, std::string& error) {
  const std::size_t first = TrackIndexAt(from);
  // A data track starts nothing but still counts as success, and state_ stays as it was.
  if (!tracks_[first].audio) return true;
  // Playback runs to the end of the audio tracks that follow one another.
  std::size_t last = first;
  while (last + 1 < tracks_.size() && tracks_[last + 1].audio) ++last;
  const int32_t end = tracks_[last].first_sector + tracks_[last].sector_count;
  if (from >= end) return true;
  if (!output_.Start(error)) return false;
  // Reset before the thread exists: a stale stop_ would end the new worker at once, and a later
  // reset could wipe out what it has already reported.
  stop_ = false;
  finished_ = false;
  read_failed_ = false;
  written_ = 0;
  play_from_ = from;
  state_ = State::kPlaying;
  worker_ = std::thread(&CdPlayer::Work, this, from, end);
  return true;
}

void CdPlayer::StopWorker() {
  if (!worker_.joinable()) return;
  // The order matters. Position needs the running state and the live stream's byte count, stop_
  // ends the read loop, and output_.Stop releases a Write waiting on a full queue, without which
  // join could wait forever.
  position_ = Position();
  stop_ = true;
  output_.Stop();
  worker_.join();
}

void CdPlayer::Work(int32_t from, int32_t end) {
  std::vector<uint8_t> buffer(kSectorsPerRead * kCdSectorBytes);
  for (int32_t sector = from; sector < end && !stop_;) {
    // The last read is shorter: 40 sectors go out as 16, 16 and 8.
    const int count = std::min<int32_t>(kSectorsPerRead, end - sector);
    if (!device_.ReadSectors(sector, count, buffer.data())) {
      // Set before finished_, so that Poll also sees the failure once it sees the end.
      read_failed_ = true;
      break;
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * kCdSectorBytes;
    if (!output_.Write(buffer.data(), bytes)) break;
    written_ += static_cast<int64_t>(bytes);
    sector += count;
  }
  finished_ = true;
}

}  // namespace musik
