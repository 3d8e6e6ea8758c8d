/*
 * Stands in for a CD drive and a sound output, so that playing can be tested without hardware. The
 * device stamps each sector with its number, and the output reads that number back from the
 * samples it receives, which shows exactly which sectors arrived and in what order. The output's
 * state is guarded by one mutex, and one condition variable wakes both a blocked Write and a
 * waiting test.
 */
#include "support/fake_cd.h"

#include <chrono>
#include <cstring>

namespace musik::testing {

FakeCdDevice::FakeCdDevice() : disc{{1, 0, 40, true}, {2, 40, 30, true}, {3, 70, 20, true}} {}

int32_t FakeCdDevice::SectorNumberOf(const uint8_t* sector) {
  int32_t n = 0;
  std::memcpy(&n, sector, sizeof n);
  return n;
}

bool FakeCdDevice::Open(std::string& error) {
  calls.push_back("open");
  if (!open_error.empty()) {
    error = open_error;
    return false;
  }
  open_ = true;
  return true;
}

void FakeCdDevice::Close() {
  calls.push_back("close");
  open_ = false;
}

// Sectors before a bad one are already in out when this fails: with bad_sector 42, reading 4 from
// 40 fills two and returns false.
bool FakeCdDevice::ReadSectors(int32_t first, int count, uint8_t* out) {
  for (int i = 0; i < count; ++i) {
    const int32_t sector = first + i;
    if (!open_ || (bad_sector >= 0 && sector >= bad_sector)) return false;
    uint8_t* p = out + static_cast<std::size_t>(i) * kCdSectorBytes;
    std::memset(p, static_cast<int>(sector & 0x7F), kCdSectorBytes);
    std::memcpy(p, &sector, sizeof sector);
  }
  return true;
}

bool FakeCdDevice::Eject(std::string&) {
  calls.push_back("eject");
  open_ = false;
  return true;
}

std::vector<std::vector<int32_t>> FakeSoundOutput::Streams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

bool FakeSoundOutput::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

bool FakeSoundOutput::WaitForSectors(std::size_t sectors) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(2),
                           [&] { return !streams_.empty() && streams_.back().size() >= sectors; });
}

bool FakeSoundOutput::Start(std::string& error) {
  if (!start_error.empty()) {
    error = start_error;
    return false;
  }
  std::lock_guard lock(mutex_);
  streams_.emplace_back();
  stream_bytes_ = 0;
  stopped_ = false;
  paused_ = false;
  return true;
}

bool FakeSoundOutput::Write(const uint8_t* pcm, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  for (std::size_t at = 0; at < bytes; at += kCdSectorBytes) {
    // The limit is checked before each sector, so at the default of four sectors the fifth waits
    // until Stop. Pausing does not hold Write back.
    changed_.wait(lock, [&] { return stopped_ || stream_bytes_ < limit; });
    if (stopped_) return false;
    streams_.back().push_back(FakeCdDevice::SectorNumberOf(pcm + at));
    stream_bytes_ += kCdSectorBytes;
    changed_.notify_all();
  }
  return true;
}

void FakeSoundOutput::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

void FakeSoundOutput::Stop() {
  // The recorded streams survive; only the byte count restarts, and Write returns false until the
  // next Start.
  std::lock_guard lock(mutex_);
  stopped_ = true;
  stream_bytes_ = 0;
  changed_.notify_all();
}

int64_t FakeSoundOutput::PlayedBytes() const {
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(stream_bytes_);
}

}  // namespace musik::testing
