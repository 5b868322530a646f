// tarnquil: the desktop game. Until the window and renderer exist it runs the chosen scene
// headless through the runner for a few seconds of real time, paced as the game will be (the
// real delta of each frame is the wall time since the last one), with the player's own
// settings store, and reports what it ran.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

#include "app/Dump.h"
#include "app/Options.h"
#include "app/SimRunner.h"

namespace {

constexpr double kFrameRate = 60.0;   // frames per second
constexpr int kHeadlessFrames = 300;  // 5 s at kFrameRate

int runHeadless(const app::GameOptions& options) {
  std::cout << "tarnquil: the game window is not built yet; running scene \"" << options.scene
            << "\" headless for " << kHeadlessFrames / kFrameRate << " s" << std::endl;

  app::RunConfig config;
  config.program = "tarnquil";
  config.scene = options.scene;
  config.store = app::RunConfig::Store::UserDefault;
  config.seed = std::random_device{}();  // the game is not meant to repeat itself
  config.mobile = options.mobile;
  config.dev = options.dev;
  // The game keeps its log in the player's data folder too; the runner keeps its own in the
  // dump, so that automation leaves no files behind.
  engine::Log::instance().openFile(engine::paths::userDataFolder() / "tarnquil.log");
  app::SimRunner runner(config, std::cerr);
  if (const int status = runner.start(); status != app::kExitOk) return status;
  host::log::info("tarnquil " TARNQUIL_VERSION ": scene \"" + options.scene + "\" started");

  using Clock = std::chrono::steady_clock;
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
  Clock::time_point last = Clock::now();
  Clock::time_point due = last;
  for (int i = 0; i < kHeadlessFrames; ++i) {
    due += period;
    std::this_thread::sleep_until(due);
    const Clock::time_point now = Clock::now();
    runner.frame(std::chrono::duration<double>(now - last).count());  // no trace: cannot fail
    last = now;
  }
  if (const int status = runner.finish(); status != app::kExitOk) return status;

  int warnings = 0, errors = 0;
  for (const engine::LogLine& line : engine::Log::instance().lines()) {
    warnings += line.level == host::log::Level::Warning;
    errors += line.level == host::log::Level::Error;
  }
  engine::Engine& engine = runner.engine();
  std::cout << "tarnquil: ran " << engine.clock().frame << " frames of \"" << options.scene
            << "\": " << app::sceneObjects(engine).size() << " objects, " << warnings
            << " warnings, " << errors << " errors" << std::endl;
  return app::kExitOk;
}

int run(const std::vector<std::string>& args) {
  app::GameOptions options;
  try {
    options = app::parseGameOptions(args);
  } catch (const app::OptionError& e) {
    std::cerr << "tarnquil: " << e.what() << " (tarnquil --help lists the options)\n";
    return app::kExitBadInput;
  }
  if (options.help) {
    std::cout << app::gameUsage();
    return app::kExitOk;
  }
  try {
    return runHeadless(options);
  } catch (const std::exception& e) {
    std::cerr << "tarnquil: " << e.what() << '\n';
    return app::kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int status = run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return status;
}
