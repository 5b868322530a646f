// host::application's facts about the run, read from the running engine's options, and its quit
// and watch flags, which the programs' loops read after each frame. It lives with the engine core
// rather than in platform/ because it needs the engine; opening an address is platform/WebAddress
// and the frame rate belongs to the display.
#include "host/Application.h"

#include "engine/core/Engine.h"
#include "engine/platform/StreamingFiles.h"
#include "engine/platform/WebAddress.h"
#include "host/Log.h"

namespace host::application {

std::string_view version() { return TARNQUIL_VERSION; }

void quit() {
  engine::Engine* engine = engine::Engine::running();
  if (!engine || engine->quitRequested()) return;
  engine->requestQuit();
  host::log::info("the game asked to quit in frame " + std::to_string(engine->clock().frame));
}

void watchReplay() {
  engine::Engine* engine = engine::Engine::running();
  if (!engine || engine->watchReplayRequested()) return;
  engine->requestWatchReplay();
  host::log::info("the game asked to watch the recording in frame " +
                  std::to_string(engine->clock().frame));
}

bool isMobilePlatform() {
  const engine::Engine* engine = engine::Engine::running();
  return engine && engine->options().mobile;
}

bool isDevelopmentRun() {
  const engine::Engine* engine = engine::Engine::running();
  return engine && engine->options().dev;
}

std::string streamingAssetsPath() {
  const engine::Engine* engine = engine::Engine::running();
  return engine ? engine::streaming::folderOf(engine->assetsFolder()).string() : std::string();
}

bool openUrl(std::string_view url) { return engine::openWebAddress(url); }

}  // namespace host::application
