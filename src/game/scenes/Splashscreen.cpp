/*
 * Sums frame times in `time` and requests the menu scene once the sum reaches the limit.
 */
#include "game/scenes/Splashscreen.h"

#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kSplashSeconds = 2.0f;  // game seconds
constexpr const char* kMenuScene = "0";

}  // namespace

void Splashscreen::fields(host::Fields<Splashscreen>& f) { f("time", &Splashscreen::time); }

void Splashscreen::onCreate() { host::time::setTimeScale(1.0f); }

void Splashscreen::onFrame() {
  time += host::time::frameTime();
  // Tested after this frame's time is added: with 0.5 s frames, the fourth frame makes 2.0 and
  // asks.
  if (time >= kSplashSeconds) host::scene::load(kMenuScene);
}

void registerSplashscreen(host::Registry& registry) {
  registry.component<Splashscreen>("Splashscreen");
}

}  // namespace game
