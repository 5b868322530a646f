// What automation asks of a window run, checked after each drawn frame: the screenshots taken
// on the way (--screenshot-at) and the end after --seconds of real time, with its screenshot.
#pragma once

#include <filesystem>
#include <vector>

#include "host/Screen.h"

#include "app/Options.h"

namespace app {

class RunLimits {
 public:
  explicit RunLimits(const GameOptions& options)
      : options_(options), pending_(options.screenshotsAt) {}

  // After a frame drawn `elapsed` real seconds into the run: takes the screenshots that are due.
  // True once the run has lasted --seconds, its last screenshot asked for: the next frame drawn
  // is the run's last.
  bool afterFrame(double elapsed) {
    for (GameOptions::TimedScreenshot& shot : pending_) {
      if (shot.file.empty() || elapsed < shot.seconds) continue;
      host::screen::captureScreenshot(std::filesystem::absolute(shot.file).string());
      shot.file.clear();  // taken
    }
    if (!options_.seconds || elapsed < *options_.seconds) return false;
    if (!options_.screenshot.empty())
      host::screen::captureScreenshot(std::filesystem::absolute(options_.screenshot).string());
    return true;
  }

 private:
  const GameOptions& options_;
  std::vector<GameOptions::TimedScreenshot> pending_;
};

}  // namespace app
