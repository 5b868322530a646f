// How a recording is paced when it is watched: by game time. Each displayed frame is given the
// real time since the one before, and runs recorded frames while the next one's game time (its
// real delta times the time scale it ran at) fits in what is left. Slow time so passes at real
// speed, frames at time scale 0 pass at once, and what a displayed frame could not spend is
// carried to the next, so that the whole replay lasts the run's game time.
#pragma once

namespace app {

class PlaybackPace {
 public:
  // The real seconds since the last displayed frame.
  void elapse(double seconds) { left_ += seconds; }
  // Whether a recorded frame of `gameSeconds` fits in what is left; when it does, it is spent.
  bool take(double gameSeconds) {
    // A hair of slack: the frame that ends exactly when the time does is not put off over a
    // rounding error in the sum.
    if (gameSeconds > left_ + 1e-9) return false;
    left_ -= gameSeconds;
    return true;
  }
  // Paused: the time that passes meanwhile is not owed to the recording.
  void hold() { left_ = 0; }
  double left() const { return left_; }

  // A recorded frame's game time.
  static double gameSeconds(double realDelta, float timeScale) {
    return realDelta * static_cast<double>(timeScale);
  }

 private:
  double left_ = 0;  // s
};

}  // namespace app
