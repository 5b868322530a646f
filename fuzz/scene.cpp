// Scene files with the shipped templates: the bytes become scenes/fuzz.json in an assets folder
// that holds everything else of the game's own (templates, pictures, models …), and the engine
// loads it by name as a menu or --scene does, with the standard services running, then runs one
// frame of it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/services/StandardServices.h"
#include "game/RegisterGame.h"
#include "game/state/GameState.h"
#include "host/Registry.h"

#include "FuzzFile.h"
#include "FuzzLog.h"

namespace {

std::unique_ptr<engine::Engine> engineForScenes;

std::filesystem::path navigationCache() { return fuzz::scratchFolder() / "navmesh"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  namespace fs = std::filesystem;
  const fs::path assets = fuzz::scratchFolder() / "assets";
  fs::create_directories(assets / "scenes");
  for (const fs::directory_entry& entry : fs::directory_iterator(TARNQUIL_SOURCE_ASSETS))
    if (entry.path().filename() != "scenes")
      fs::create_directory_symlink(entry.path(), assets / entry.path().filename());

  engine::registerEngineKinds(host::registry());
  game::registerGame(host::registry());
  engine::EngineOptions options;
  options.assets = assets;
  options.storeFile = fuzz::scratchFolder() / "settings.db";
  engineForScenes = std::make_unique<engine::Engine>(std::move(options));
  engine::startStandardServices(*engineForScenes, navigationCache());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeScratch("assets/scenes/fuzz.json", data, size);
  // Each input starts from the game's first state, with no navigation mesh of an earlier one.
  game::resetGameState();
  std::error_code ignored;
  std::filesystem::remove_all(navigationCache(), ignored);
  engine::Log::instance().clear();
  std::string error;
  if (engineForScenes->loadScene("fuzz", &error)) engineForScenes->runFrame(1.0 / 120);
  return 0;
}
