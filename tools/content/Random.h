// The content generator's only source of randomness: splitmix64, seeded by hand for every
// picture and sound, so that a run makes the same bytes on every machine and every time. A
// stream (`Random`) serves things drawn one after another; `hashUnit` gives the same number for
// the same coordinates in any order, which lattice noise and per-tile variation need.
#pragma once

#include <cstdint>

namespace content {

// One splitmix64 step: a well-mixed 64-bit value for `x`.
constexpr std::uint64_t mix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A number in [0, 1) that depends only on the seed and the two coordinates.
inline double hashUnit(std::uint64_t seed, std::int64_t x, std::int64_t y) {
  const std::uint64_t h =
      mix64(mix64(mix64(seed) ^ std::uint64_t(x)) ^ (std::uint64_t(y) * 0x632be59bd9b4e019ull));
  return double(h >> 11) * 0x1.0p-53;
}

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // [0, 1).
  double unit() { return double(next() >> 11) * 0x1.0p-53; }
  // [low, high).
  double range(double low, double high) { return low + (high - low) * unit(); }
  // [-1, 1).
  double signedUnit() { return range(-1.0, 1.0); }
  // 0 .. count-1 (count ≥ 1).
  int below(int count) { return int(next() % std::uint64_t(count)); }

 private:
  std::uint64_t state_;
};

}  // namespace content
