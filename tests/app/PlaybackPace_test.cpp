// How many recorded frames each displayed frame of a watched recording runs: as many as fit, by
// their game time (real delta × time scale), in the real time since the last displayed frame,
// what is left carried on.
#include "app/PlaybackPace.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct Recorded {
  double realDelta;
  float timeScale;
};

struct Case {
  const char* what;
  std::vector<Recorded> recorded;
  std::vector<double> displayed;  // real seconds since the displayed frame before
  std::vector<std::size_t> ran;   // recorded frames each displayed frame runs
};

TEST(PlaybackPace, EachDisplayedFrameRunsTheRecordedFramesItsRealTimeHolds) {
  const double d = 1.0 / 60.0;
  const std::vector<Case> cases = {
      {"normal speed, one for one", {{d, 1}, {d, 1}, {d, 1}}, {d, d, d}, {1, 1, 1}},
      {"a tenth of the speed, ten at a time",
       std::vector<Recorded>(20, {d, 0.1f}),
       {d, d},
       {10, 10}},
      {"time scale 0 passes at once, before the frame that does not fit",
       {{d, 0}, {d, 0}, {d, 0}, {d, 1}, {d, 0}},
       {0.0, d},
       {3, 2}},
      {"a short displayed frame waits, its time carried to the next",
       {{d, 1}, {d, 1}},
       {d / 2, d / 2, d},
       {0, 1, 1}},
      {"a long displayed frame catches up", {{d, 1}, {d, 1}, {d, 1}, {d, 1}}, {3 * d, d}, {3, 1}},
      {"recorded frames of another length",
       {{0.05, 1}, {0.01, 0.5f}, {0.2, 0.25f}},
       {0.05, 0.06},
       {1, 2}},
  };
  for (const Case& c : cases) {
    app::PlaybackPace pace;
    std::size_t next = 0;
    std::vector<std::size_t> ran;
    for (const double real : c.displayed) {
      pace.elapse(real);
      std::size_t count = 0;
      while (next < c.recorded.size() &&
             pace.take(app::PlaybackPace::gameSeconds(c.recorded[next].realDelta,
                                                      c.recorded[next].timeScale))) {
        ++next;
        ++count;
      }
      ran.push_back(count);
    }
    EXPECT_EQ(ran, c.ran) << c.what;
  }
}

TEST(PlaybackPace, APauseOwesTheRecordingNothing) {
  app::PlaybackPace pace;
  pace.elapse(0.5);
  pace.hold();
  EXPECT_FALSE(pace.take(0.01));
  EXPECT_TRUE(pace.take(0.0));  // a frame at time scale 0 is due any time
  pace.elapse(0.01);
  EXPECT_TRUE(pace.take(0.01));
}

}  // namespace
