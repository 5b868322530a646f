// The heavy-arena benchmark: the arena scenario (tests/support/ArenaScenario.h) run for 12,000
// frames at time scale 1 ("normal", 100 s of game time) and at 0.1 ("slow", 10 s), each frame
// timed on its own. One JSON line per variant on stdout: frame time average, median and 99th
// percentile in microseconds, the scenario's size and counts, the navigation mesh's build time and
// the process's peak resident memory. bench/README.md says how to read them.
//
//   bench-Arena [--frames N] [--variant normal|slow] [--agents N] [--pellets N]
//
// Other arguments (scripts/bench passes Google Benchmark's to every program) are ignored.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ArenaOptions.h"
#include "ArenaScenario.h"

namespace {

using arena::Variant;

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void run(const Variant& variant, const arena::Options& options) {
  arena::Arena scene(variant.timeScale, options.scale);
  std::vector<std::int64_t> times(static_cast<std::size_t>(options.frames));
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (std::int64_t& time : times) {
    const Clock::time_point before = Clock::now();
    scene.runFrame();
    time = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
  }
  arena::Figures figures;
  figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::int64_t total = 0;
  for (const std::int64_t time : times) total += time;
  figures.avgUs = static_cast<double>(total) / static_cast<double>(times.size()) / 1000.0;
  std::sort(times.begin(), times.end());
  auto quantileUs = [&](double q) {
    const auto at = static_cast<std::size_t>(q * static_cast<double>(times.size() - 1) + 0.5);
    return static_cast<double>(times[at]) / 1000.0;
  };
  figures.medianUs = quantileUs(0.5);
  figures.p99Us = quantileUs(0.99);
  figures.maxUs = static_cast<double>(times.back()) / 1000.0;
  figures.navmeshBuildMs = scene.navmeshBuildMs();
  figures.peakRssMb = peakRssMb();
  std::printf("%s\n", arena::resultLine(variant.name, options.frames, options.scale, figures,
                                        scene.counts())
                          .c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return arena::benchMain("bench-Arena", argc, argv, run); }
