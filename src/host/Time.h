// Time as game code sees it. Game time is real time scaled by the time scale; physics runs on
// its own clock in fixed steps of game time. Read time only through here, so that the headless
// runner stays deterministic.
#pragma once

#include <compare>
#include <cstdint>

namespace host::time {

// Game seconds of the current frame (real delta × time scale). Inside onPhysicsStep and
// physics-step routines it is the physics step instead.
float frameTime();
// Real seconds of the current frame, capped at 1/3 s.
float realFrameTime();
// The time scale (1 normal, 0 stopped). A write takes effect from the next frame on; reading
// after a write returns the written value. Negative values are taken as 0.
float timeScale();
void setTimeScale(float scale);
// Game seconds of one physics step (the scene's setting, 0.02 unless it says otherwise).
float physicsStep();
// Seconds since the engine started: game time (scaled) and real time (unscaled).
double gameTime();
double realTime();
// Frames run so far; 1 during the first frame.
long frameCount();

// The wall clock: the system's time of day, for what spans runs or follows the calendar (a
// stored moment, "a minute after that"). Unlike the clocks above it moves on at time scale 0
// and between runs, so a headless run that reads it repeats only where a test pins it.
struct WallTime {
  std::int64_t seconds = 0;  // since 1970-01-01 00:00:00 UTC
  WallTime plusMinutes(std::int64_t minutes) const { return {seconds + minutes * 60}; }
  WallTime plusSeconds(std::int64_t more) const { return {seconds + more}; }
  friend auto operator<=>(const WallTime&, const WallTime&) = default;
};
// A moment in the local time zone, for display.
struct LocalTime {
  int year = 1970;
  int month = 1;   // 1–12
  int day = 1;     // 1–31
  int hour = 0;    // 0–23
  int minute = 0;  // 0–59
  int second = 0;  // 0–60 (60 only in a leap second)
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};
// Any time. Now, to the second.
WallTime wallNow();
// Any time. `time` in the local time zone; the fields' defaults (the epoch) when the system
// cannot convert it.
LocalTime localTime(WallTime time);
inline LocalTime localNow() { return localTime(wallNow()); }

}  // namespace host::time
