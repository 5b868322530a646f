// The first level as players get it (assets/scenes/1.json), headless: how long the scene takes
// to load — files, templates, the objects' creation and a fresh navigation mesh, as the first
// start of the game builds it — and how fast its frames run with the scripted fight of the
// tests (walk to the rifle, pick it up, hold fire) or with the player standing still. One JSON
// line per variant on stdout.
//
//   bench-FirstLevel [--frames N] [--variant fight|still]
//
// Other arguments (scripts/bench passes Google Benchmark's to every program) are ignored.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

#include "app/SimRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRealDelta = 1.0 / 120.0;  // s, as tarnquil-sim runs

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int run(const char* variant, long frames) {
  const std::string scene = "1";  // (assigning the literal itself trips a false -Wrestrict)
  app::RunConfig config;
  config.scene = scene;
  if (std::strcmp(variant, "fight") == 0)
    config.input = std::filesystem::path(TARNQUIL_SOURCE_DIR) / "tests" / "fixtures" / "app" /
                   "scripts" / "first-level-fight.json";
  app::SimRunner runner(config, std::cerr);
  const Clock::time_point loadStart = Clock::now();
  if (runner.start() != 0) return 1;
  const double loadMs = ms(Clock::now() - loadStart);

  std::vector<double> times(static_cast<std::size_t>(frames));  // µs
  const Clock::time_point runStart = Clock::now();
  for (long i = 0; i < frames; ++i) {
    const Clock::time_point t0 = Clock::now();
    if (runner.frame(kRealDelta) != 0) return 1;
    times[static_cast<std::size_t>(i)] = ms(Clock::now() - t0) * 1000.0;
  }
  const double wall = ms(Clock::now() - runStart) / 1000.0;
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * (sorted.size() - 1))]; };
  std::printf(
      "{\"variant\": \"%s\", \"frames\": %ld, \"load_ms\": %.1f, \"wall_s\": %.3f, "
      "\"times_real_time\": %.1f, \"median_us\": %.1f, \"p99_us\": %.1f}\n",
      variant, frames, loadMs, wall, wall > 0 ? frames * kRealDelta / wall : 0.0, at(0.5),
      at(0.99));
  runner.finish();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 2400;  // 20 s of real time
  const char* only = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0)
      frames = std::max(1L, std::atol(argv[++i]));
    else if (std::strcmp(argv[i], "--variant") == 0)
      only = argv[++i];
  }
  engine::Log::instance().setEcho(false);
  int status = 0;
  for (const char* variant : {"fight", "still"})
    if (!only || std::strcmp(only, variant) == 0) status |= run(variant, frames);
  return status;
}
