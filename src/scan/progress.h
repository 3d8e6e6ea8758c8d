// Progress: how far a long walk over the cards is, told to whoever shows it; the user may stop it.
#pragma once

#include <cstdint>

namespace musik {

class Progress {
 public:
  virtual ~Progress() = default;
  // `done` of `total` cards are behind the walk; false when the user asked to stop it.
  virtual bool Step(int64_t done, int64_t total) = 0;
};

// Thrown by a walk whose Progress asked to stop. It unwinds as an error does (a print job is
// discarded, an export file not renamed over its target, flags written so far stay), and the
// command guard ends the command without a message. Not a std::exception: no handler takes
// it for an error.
class Cancelled {};

// How many cards a walk goes between two reports: often enough for a smooth display, rare
// enough to cost nothing.
inline constexpr int64_t kProgressGrain = 128;

// Reports at every kProgressGrain-th card; throws Cancelled when the user stopped the walk.
inline void ReportProgress(Progress* progress, int64_t done, int64_t total) {
  if (progress != nullptr && done % kProgressGrain == 0 && !progress->Step(done, total)) throw Cancelled();
}

}  // namespace musik
