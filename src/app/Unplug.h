// For the programs that draw (the game, the intro film): however the run ends, the engine lets go
// of the renderer and the window before they close. `engine` is set once they are plugged in
// (the runner's before-first-scene step) and stays null when they never were.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace app {

struct Unplug {
  engine::Engine*& engine;
  ~Unplug() {
    if (!engine) return;
    engine->service<engine::RenderWorld>()->setBackend(nullptr);
    engine->attachWindow(nullptr);
  }
};

}  // namespace app
