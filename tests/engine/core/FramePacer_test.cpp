// The frame pacer's schedule, on made-up clock readings.
#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

namespace {

using engine::PaceClock;
using namespace std::chrono_literals;

TEST(FramePacer, KeepsThePeriodAndRestartsAfterALateFrame) {
  const PaceClock::time_point t0{};
  struct Case {
    std::chrono::microseconds now;  // since the last due time
    int rate;
    std::chrono::microseconds due;  // expected, since the last due time
  };
  const Case cases[] = {
      {2000us, 120, 8333us},  // early: wait for the period
      {8000us, 60, 16666us},  // a slower rate, a longer period
      {9000us, 120, 9000us},  // late: at once, and the schedule starts from now
      {5000us, 0, 5000us},    // no limit
      {5000us, -1, 5000us},
  };
  for (const Case& c : cases) {
    const auto due = engine::nextFrameDue(t0, t0 + c.now, c.rate);
    const double micros = std::chrono::duration<double, std::micro>(due - t0).count();
    EXPECT_NEAR(micros, c.due.count(), 1.0) << c.rate << " fps at " << c.now.count() << " us";
  }
  // Sleeping a little long now and then does not slow the average: 120 frames stay one second.
  PaceClock::time_point due = t0;
  for (int i = 0; i < 120; ++i) due = engine::nextFrameDue(due, due + 100us, 120);
  EXPECT_NEAR(std::chrono::duration<double>(due - t0).count(), 1.0, 1e-4);
}

}  // namespace
