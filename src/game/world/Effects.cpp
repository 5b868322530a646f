/*
 * Reads the stored effect number once, on the first frame, and swaps this object for a short-lived
 * copy of the template at that index.
 */
#include "game/world/Effects.h"

#include "game/state/StoreKeys.h"
#include "host/Scene.h"

namespace game {

namespace {

constexpr float kEffectSeconds = 1.1f;  // game seconds the effect stays

}  // namespace

void Effects::fields(host::Fields<Effects>& f) { f("effects", &Effects::effects); }

void Effects::onFirstFrame() {
  const int k = storekeys::read(storekeys::kEffect, storekeys::kEffectDefault);
  // at() throws for a number past the end, or for a negative one, which the cast makes huge.
  const host::Template& effect = effects.at(std::size_t(k));
  if (!effect) {
    host::scene::remove(object());
    return;
  }
  const host::Object copy =
      host::scene::instantiate(effect, object().position(), glm::quat(1, 0, 0, 0));
  host::scene::remove(object());
  host::scene::remove(copy, kEffectSeconds);
}

void registerEffects(host::Registry& registry) { registry.component<Effects>("Effects"); }

}  // namespace game
