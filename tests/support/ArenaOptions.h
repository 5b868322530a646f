// bench-Arena's command line and the JSON line it prints for each variant, kept next to the
// scenario so that the arena tests check both. Arguments it does not know are skipped:
// scripts/bench passes Google Benchmark's own to every program.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "engine/nav/NavigationWorld.h"

#include "ArenaScenario.h"

namespace arena {

struct Options {
  long frames = 12000;
  std::string variant;  // empty: both
  Scale scale;
};

// The two speeds the arena runs at: normal (100 s of game time in 12,000 frames) and slow.
struct Variant {
  const char* name;
  float timeScale;
};
inline constexpr Variant kVariants[] = {{"normal", 1.0f}, {"slow", 0.1f}};

struct Figures {
  double wallSeconds = 0;
  double avgUs = 0, medianUs = 0, p99Us = 0, maxUs = 0;
  double navmeshBuildMs = 0;
  double peakRssMb = 0;
};

namespace detail {

// `text` as a whole number in [low, high], or a message naming the option.
inline bool wholeNumber(const char* option, const char* text, long low, long high, long& out,
                        std::string& error) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || value < low || value > high) {
    error = std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", not \"" + text + "\"";
    return false;
  }
  out = value;
  return true;
}

}  // namespace detail

// False with a message when an option's value is missing or out of range.
inline bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    const bool known =
        std::strcmp(option, "--frames") == 0 || std::strcmp(option, "--variant") == 0 ||
        std::strcmp(option, "--agents") == 0 || std::strcmp(option, "--pellets") == 0;
    if (!known) continue;
    if (i + 1 >= argc) {
      error = std::string(option) + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    long number = 0;
    if (std::strcmp(option, "--variant") == 0) {
      if (std::strcmp(value, "normal") != 0 && std::strcmp(value, "slow") != 0) {
        error = std::string("--variant is normal or slow, not \"") + value + "\"";
        return false;
      }
      options.variant = value;
    } else if (std::strcmp(option, "--frames") == 0) {
      if (!detail::wholeNumber(option, value, 1, LONG_MAX, number, error)) return false;
      options.frames = number;
    } else if (std::strcmp(option, "--agents") == 0) {
      // Past the crowd's room the extra agents would wait off the mesh and not fight.
      if (!detail::wholeNumber(option, value, 1, engine::NavigationWorld::kMaxAgents, number,
                               error))
        return false;
      options.scale.agents = static_cast<int>(number);
    } else {
      // Every pair of pooled spheres is told to pass through each other: a pool of 8 × 1000
      // is already 32 million pairs.
      if (!detail::wholeNumber(option, value, 1, 1000, number, error)) return false;
      options.scale.pellets = static_cast<int>(number);
    }
  }
  return true;
}

// One variant's line, as bench/README.md describes it.
inline std::string resultLine(const char* variant, long frames, Scale scale, const Figures& f,
                              const Counts& c) {
  char line[640];
  std::snprintf(line, sizeof line,
                "{\"variant\": \"%s\", \"frames\": %ld, \"agents\": %d, \"pellets\": %d, "
                "\"wall_s\": %.3f, \"avg_us\": %.1f, \"median_us\": %.1f, \"p99_us\": %.1f, "
                "\"max_us\": %.1f, "
                "\"physics_steps\": %ld, \"volleys\": %ld, \"bullets_alive\": %ld, \"hits\": %ld, "
                "\"respawns\": %ld, \"ray_hits\": %ld, \"near_target_peak\": %d, "
                "\"navmesh_build_ms\": %.2f, \"peak_rss_mb\": %.1f}",
                variant, frames, scale.agents, scale.pellets, f.wallSeconds, f.avgUs, f.medianUs,
                f.p99Us, f.maxUs, c.physicsSteps, c.volleys, c.bulletsAlive, c.hits, c.respawns,
                c.rayHits, c.nearTargetPeak, f.navmeshBuildMs, f.peakRssMb);
  return line;
}

// A bench program's main: `run(variant, options)` for each variant the options ask for. Exit 2
// after one line naming `program` on an option it cannot use, 1 when a run throws.
template <class Run>
int benchMain(const char* program, int argc, char** argv, Run run) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 2;
  }
  try {
    for (const Variant& variant : kVariants)
      if (options.variant.empty() || options.variant == variant.name) run(variant, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return 1;
  }
  return 0;
}

}  // namespace arena
