// The wall clock behind host::time::wallNow(): the system's real-time clock, or one moment a
// test has pinned it to, so that what depends on the calendar can be checked.
#pragma once

#include <optional>

#include "host/Time.h"

namespace engine {

// Any time. wallNow() returns `moment` from now on; nullopt lets the clock run again.
void pinWallClock(std::optional<host::time::WallTime> moment);
// The system's real-time clock, whatever is pinned.
host::time::WallTime systemWallTime();

}  // namespace engine
