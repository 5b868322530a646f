#include "engine/core/Random.h"

namespace engine {

int Random::range(int a, int b) {
  if (b <= a) return a;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  if (span > 0xffffffffull) {
    // Wider than one draw: combine two.
    const std::uint64_t wide = (std::uint64_t(next()) << 32) | next();
    return static_cast<int>(a + static_cast<std::int64_t>(wide % span));
  }
  // Reject the top slice that would make low values more likely.
  const std::uint64_t limit = (0x100000000ull / span) * span;
  std::uint64_t draw;
  do {
    draw = next();
  } while (draw >= limit);
  return static_cast<int>(a + static_cast<std::int64_t>(draw % span));
}

float Random::realFromBits(float a, float b, std::uint32_t bits) {
  const double unit = static_cast<double>(bits) / 4294967295.0;
  return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * unit);
}

float Random::range(float a, float b) { return realFromBits(a, b, next()); }

}  // namespace engine
