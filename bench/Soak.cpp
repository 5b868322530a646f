// The soak: an hour of zombie arena played headless, to find what grows or slows down over a long
// session — memory that is never given back, lists that only get longer, objects that never
// leave play. The run starts on the title screen as the game does, with a temporary store and
// data folder, and the scripted player (SoakPlayer.h) turns ZOMBIES on in the settings page,
// enters the arena, fights with whatever it finds and comes back through the title screen
// whenever it dies. Frames are 1/120 s of real time each, as tarnquil-sim runs them.
//
// One JSON line per ten minutes of game time (the last may be shorter) and a summary line on
// stdout; bench/README.md says how to read them.
//
//   bench-Soak [--minutes N] [--seed N]
//
// Other arguments (scripts/bench passes Google Benchmark's to every program) are ignored.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentTable.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "game/menus/Rank.h"

#include "SoakPlayer.h"
#include "app/SimRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRealDelta = 1.0 / 120.0;    // s a frame, as tarnquil-sim runs
constexpr double kWindowSeconds = 600.0;      // game s a report line covers
constexpr long kObjectSampleFrames = 120;     // the live objects are counted this often
constexpr std::size_t kHistogramUs = 200000;  // frame times to 200 ms, in 1 µs steps
constexpr long kLongestStill = 120 * 60;      // frames of no game time (a minute) end the run

struct Options {
  int minutes = 60;
  std::uint32_t seed = 1;
};

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const bool minutes = std::strcmp(argv[i], "--minutes") == 0;
    const bool seed = std::strcmp(argv[i], "--seed") == 0;
    if (!minutes && !seed) continue;
    if (i + 1 >= argc) {
      error = std::string(argv[i]) + " needs a number";
      return false;
    }
    char* end = nullptr;
    const long value = std::strtol(argv[++i], &end, 10);
    if (*end != '\0' || end == argv[i] || value < (minutes ? 1 : 0) ||
        value > (minutes ? 6000L : 0xffffffffL)) {
      error = std::string(argv[i - 1]) + " " + argv[i] + ": " +
              (minutes ? "game minutes, 1 to 6000" : "a seed, 0 to 4294967295");
      return false;
    }
    if (minutes)
      options.minutes = static_cast<int>(value);
    else
      options.seed = static_cast<std::uint32_t>(value);
  }
  return true;
}

// Resident memory from /proc/self/status, MiB: now (VmRSS) and the most so far (VmHWM), and the
// heap's bytes in use. The heap's free pages are given back first: a scene load leaves several
// MiB of them resident, and new allocations reuse those without raising VmRSS, so without the
// trim a slow leak would hide in them for the first part of the run.
struct Rss {
  double currentMb = 0.0, peakMb = 0.0, heapMb = 0.0;
};
Rss readRss() {
  malloc_trim(0);
  Rss rss;
  const struct mallinfo2 info = mallinfo2();  // bytes in use: small blocks and mapped ones
  rss.heapMb = static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    double* into = line.rfind("VmRSS:", 0) == 0   ? &rss.currentMb
                   : line.rfind("VmHWM:", 0) == 0 ? &rss.peakMb
                                                  : nullptr;
    if (into) *into = std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // the file says kB
  }
  return rss;
}

// Frame times in whole microseconds, counted into buckets made before the first frame, so that
// keeping them costs no memory that grows with the run.
class FrameTimes {
 public:
  FrameTimes() : buckets_(kHistogramUs + 1, 0) {}
  void add(double us) {
    const auto bucket = static_cast<std::size_t>(std::min(us, double(kHistogramUs)));
    buckets_[bucket] += 1;
    count_ += 1;
    max_ = std::max(max_, us);
  }
  // The quantile's bucket (its lower edge, µs); 0 when empty.
  double quantile(double q) const {
    if (count_ == 0) return 0.0;
    const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(count_ - 1));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
      seen += buckets_[i];
      if (seen > rank) return static_cast<double>(i);
    }
    return static_cast<double>(kHistogramUs);
  }
  double max() const { return max_; }
  std::uint64_t count() const { return count_; }
  void clear() {
    std::fill(buckets_.begin(), buckets_.end(), 0);
    count_ = 0;
    max_ = 0.0;
  }

 private:
  std::vector<std::uint32_t> buckets_;
  std::uint64_t count_ = 0;
  double max_ = 0.0;
};

std::size_t liveObjects(const engine::Engine& engine) {
  const engine::ObjectTable& objects = engine.objects();
  std::size_t live = 0;
  for (std::uint32_t i = 0; i < objects.slotCount(); ++i) live += objects.slot(i).alive;
  return live;
}

// A data folder of the run's own, named by XDG_DATA_HOME for anything the game keeps there;
// removed at the end.
class DataFolder {
 public:
  bool make() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnquil-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    path_ = pattern;
    return setenv("XDG_DATA_HOME", path_.c_str(), 1) == 0;
  }
  ~DataFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

int run(const Options& options) {
  DataFolder data;
  if (!data.make()) {
    std::fprintf(stderr, "bench-Soak: cannot make a temporary data folder\n");
    return 1;
  }
  engine::Log& log = engine::Log::instance();
  log.setEcho(false);  // counted below, and the last of them shown at the end

  const std::string scene = "0";  // (assigning the literal itself trips a false -Wrestrict)
  app::RunConfig config;
  config.program = "bench-Soak";
  config.scene = scene;
  config.seed = options.seed;  // the store is a temporary one (RunConfig's default)
  app::SimRunner runner(config, std::cerr);
  if (runner.start() != 0) return 1;
  engine::Engine& engine = runner.engine();
  soak::SoakPlayer player(options.seed);
  engine.setInputFeeder([&](long) { player.apply(engine); });

  const double endSeconds = options.minutes * 60.0;
  FrameTimes window, whole;
  double gameTime = 0.0, windowEnd = std::min(kWindowSeconds, endSeconds);
  std::optional<double> firstWindowRssMb;
  std::size_t windowObjectsPeak = 0, errorsBefore = 0, warningsBefore = 0;
  double worstGrowth = 0.0, worstP99 = 0.0, bestP99 = 1e18;
  std::size_t objectsLow = SIZE_MAX, objectsHigh = 0;
  long frames = 0, still = 0;
  const Clock::time_point start = Clock::now();

  while (gameTime < endSeconds) {
    player.think(engine, gameTime);
    const Clock::time_point before = Clock::now();
    if (runner.frame(kRealDelta) != 0) return 1;
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
    window.add(us);
    whole.add(us);
    gameTime += engine.clock().frameTime;
    // Time stands still on the death screen; a player that never leaves it would never finish.
    still = engine.clock().frameTime > 0.0 ? 0 : still + 1;
    if (still > kLongestStill) {
      std::fprintf(stderr,
                   "bench-Soak: no game time passed for a minute of frames after %.0f game s "
                   "(in scene %s)\n",
                   gameTime, engine.sceneName().c_str());
      return 1;
    }
    if (++frames % kObjectSampleFrames == 0)
      windowObjectsPeak = std::max(windowObjectsPeak, liveObjects(engine));
    if (engine.quitRequested()) {
      std::fprintf(stderr, "bench-Soak: the game quit after %.0f game s\n", gameTime);
      return 1;
    }
    if (gameTime < windowEnd && gameTime < endSeconds) continue;

    const Rss rss = readRss();
    if (!firstWindowRssMb) firstWindowRssMb = rss.currentMb;
    const double growth = 100.0 * (rss.currentMb - *firstWindowRssMb) / *firstWindowRssMb;
    const std::size_t objects = liveObjects(engine);
    windowObjectsPeak = std::max(windowObjectsPeak, objects);
    const std::size_t errors = log.count(host::log::Level::Error);
    const std::size_t warnings = log.count(host::log::Level::Warning);
    worstGrowth = std::max(worstGrowth, growth);
    worstP99 = std::max(worstP99, window.quantile(0.99));
    bestP99 = std::min(bestP99, window.quantile(0.99));
    objectsLow = std::min(objectsLow, objects);
    objectsHigh = std::max(objectsHigh, windowObjectsPeak);
    std::printf(
        "{\"minute\": %.1f, \"frames\": %llu, \"rss_mb\": %.1f, \"peak_rss_mb\": %.1f, "
        "\"heap_mb\": %.1f, "
        "\"rss_growth_pct\": %.2f, \"objects\": %zu, \"objects_peak\": %zu, \"components\": %zu, "
        "\"errors\": %zu, \"warnings\": %zu, \"kills\": %d, \"deaths\": %d, "
        "\"median_us\": %.0f, \"p99_us\": %.0f, \"max_us\": %.0f}\n",
        gameTime / 60.0, static_cast<unsigned long long>(window.count()), rss.currentMb, rss.peakMb,
        rss.heapMb, growth, objects, windowObjectsPeak, engine.components().liveCount(),
        errors - errorsBefore, warnings - warningsBefore, game::Rank::KILLS, player.deaths(),
        window.quantile(0.5), window.quantile(0.99), window.max());
    std::fflush(stdout);
    errorsBefore = errors;
    warningsBefore = warnings;
    windowObjectsPeak = 0;
    window.clear();
    windowEnd += kWindowSeconds;
  }

  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const std::size_t errors = log.count(host::log::Level::Error);
  const std::size_t warnings = log.count(host::log::Level::Warning);
  std::printf(
      "{\"summary\": true, \"minutes\": %d, \"seed\": %u, \"frames\": %ld, \"wall_s\": %.1f, "
      "\"errors\": %zu, \"warnings\": %zu, \"kills\": %d, \"deaths\": %d, \"arena_entries\": %d, "
      "\"pickups\": %d, \"throws\": %d, \"purchases\": %d, \"longest_life_s\": %.0f, "
      "\"peak_rss_mb\": %.1f, \"worst_rss_growth_pct\": %.2f, \"objects_low\": %zu, "
      "\"objects_high\": %zu, \"median_us\": %.0f, \"p99_us\": %.0f, \"max_us\": %.0f, "
      "\"p99_us_windows\": [%.0f, %.0f]}\n",
      options.minutes, options.seed, frames, wall, errors, warnings, game::Rank::KILLS,
      player.deaths(), player.arenaEntries(), player.pickups(), player.throws(), player.purchases(),
      player.longestLife(), readRss().peakMb, worstGrowth, objectsLow, objectsHigh,
      whole.quantile(0.5), whole.quantile(0.99), whole.max(), bestP99, worstP99);
  std::fflush(stdout);

  // The newest of what was counted (the log keeps its last lines only), to start from.
  int shown = 0;
  for (auto line = log.lines().rbegin(); line != log.lines().rend() && shown < 20; ++line)
    if (line->level != host::log::Level::Info) {
      std::fprintf(stderr, "[%s] %s\n", engine::Log::levelName(line->level), line->text.c_str());
      ++shown;
    }
  return runner.finish() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "bench-Soak: %s\n", error.c_str());
    return 2;
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench-Soak: %s\n", e.what());
    return 1;
  }
}
