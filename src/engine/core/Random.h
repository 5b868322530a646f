// The game's one random generator. A fixed seed gives the same run every time (the headless
// runner seeds it with --seed, 1 by default).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : generator_(seed) {}
  void seed(std::uint32_t seed) { generator_.seed(seed); }

  // [a, b): a when b <= a. Unbiased (rejection sampling), the same sequence on every platform.
  int range(int a, int b);
  // [a, b]: both ends reachable.
  float range(float a, float b);

  // The mapping behind range(float, float) from one 32-bit draw: bits 0 gives a, all ones b.
  static float realFromBits(float a, float b, std::uint32_t bits);

 private:
  std::uint32_t next() { return static_cast<std::uint32_t>(generator_()); }
  std::mt19937 generator_;
};

}  // namespace engine
