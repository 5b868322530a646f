// The heavy-arena benchmark: the arena scenario (tests/support/ArenaScenario.h) run for 12,000
// frames at time scale 1 ("normal", 100 s of game time) and at 0.1 ("slow", 10 s), each frame
// timed on its own. One JSON line per variant on stdout: frame time median and 99th percentile
// in microseconds, the scenario's counts, the navigation mesh's build time and the process's peak
// resident memory. bench/README.md says how to read them.
//
//   bench-Arena [--frames N] [--variant normal|slow]
//
// Other arguments (scripts/bench passes Google Benchmark's to every program) are ignored.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ArenaScenario.h"

namespace {

struct Variant {
  const char* name;
  float timeScale;
};

constexpr Variant kVariants[] = {{"normal", 1.0f}, {"slow", 0.1f}};

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void run(const Variant& variant, long frames) {
  arena::Arena scene(variant.timeScale);
  std::vector<std::int64_t> times(static_cast<std::size_t>(frames));
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < frames; ++i) {
    const Clock::time_point before = Clock::now();
    scene.runFrame();
    times[static_cast<std::size_t>(i)] =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();

  std::sort(times.begin(), times.end());
  auto quantileUs = [&](double q) {
    const auto at = static_cast<std::size_t>(q * static_cast<double>(times.size() - 1) + 0.5);
    return static_cast<double>(times[at]) / 1000.0;
  };
  const arena::Counts c = scene.counts();
  std::printf(
      "{\"variant\": \"%s\", \"frames\": %ld, \"wall_s\": %.3f, \"median_us\": %.1f, "
      "\"p99_us\": %.1f, \"max_us\": %.1f, \"physics_steps\": %ld, \"volleys\": %ld, "
      "\"bullets_alive\": %ld, \"hits\": %ld, \"respawns\": %ld, \"ray_hits\": %ld, "
      "\"near_target_peak\": %d, \"navmesh_build_ms\": %.2f, \"peak_rss_mb\": %.1f}\n",
      variant.name, frames, wall, quantileUs(0.5), quantileUs(0.99),
      static_cast<double>(times.back()) / 1000.0, c.physicsSteps, c.volleys, c.bulletsAlive, c.hits,
      c.respawns, c.rayHits, c.nearTargetPeak, scene.navmeshBuildMs(), peakRssMb());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 12000;
  const char* only = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(1L, std::strtol(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--variant") == 0 && i + 1 < argc) {
      only = argv[++i];
    }
  }
  try {
    for (const Variant& variant : kVariants)
      if (!only || std::strcmp(only, variant.name) == 0) run(variant, frames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench-Arena: %s\n", e.what());
    return 1;
  }
  return 0;
}
