#include "engine/platform/WallClock.h"

#include <time.h>

#include <chrono>

namespace engine {

namespace {
std::optional<host::time::WallTime> gPinned;
}  // namespace

void pinWallClock(std::optional<host::time::WallTime> moment) { gPinned = moment; }

host::time::WallTime systemWallTime() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return {std::chrono::floor<std::chrono::seconds>(now).count()};
}

}  // namespace engine

namespace host::time {

WallTime wallNow() {
  if (engine::gPinned) return *engine::gPinned;
  return engine::systemWallTime();
}

LocalTime localTime(WallTime time) {
  const time_t seconds = static_cast<time_t>(time.seconds);
  struct tm local {};
  // localtime_r fails for years an int cannot hold; the epoch's fields stand in then.
  if (static_cast<std::int64_t>(seconds) != time.seconds || !localtime_r(&seconds, &local))
    return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace host::time
