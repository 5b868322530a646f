// Frame pacing to a target rate. Each frame is due one period after the last one was due, so
// small oversleeps do not add up and the rate holds on average; a frame that ran late starts
// the schedule afresh from now instead of letting the next frames rush to catch up.
#pragma once

#include <chrono>

namespace engine {

using PaceClock = std::chrono::steady_clock;

// When the next frame should start. framesPerSecond ≤ 0: at once.
inline PaceClock::time_point nextFrameDue(PaceClock::time_point lastDue, PaceClock::time_point now,
                                          int framesPerSecond) {
  if (framesPerSecond <= 0) return now;
  const auto period = std::chrono::duration_cast<PaceClock::duration>(
      std::chrono::duration<double>(1.0 / framesPerSecond));
  const PaceClock::time_point due = lastDue + period;
  return due < now ? now : due;
}

}  // namespace engine
