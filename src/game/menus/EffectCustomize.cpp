/*
 * Supplies the effect strip's layout and writes the chosen number to the store, where the buttons
 * read it back for their tint.
 */
#include "game/menus/EffectCustomize.h"

#include "game/menus/CustomizeStrip.h"
#include "game/state/StoreKeys.h"

namespace game {

namespace {

// Copy 24 lands at x = 350 + 23 × 375 = 8975 and the content grows by 24 × 380.01 = 9120.24, so
// count, step and widening belong together.
constexpr CustomizeStrip kStrip{.templateName = "EffectCustomBtn",
                                .contentName = "Effectscroll content",
                                .count = 24,
                                .widenPerButton = 380.01f,
                                .firstPosition = {350.0f, -350.0f},
                                .step = 375.0f};

}  // namespace

void EffectCustomize::fields(host::Fields<EffectCustomize>& f) {
  f.handler("SetStartingEffect", &EffectCustomize::SetStartingEffect);
}

void EffectCustomize::onFirstFrame() { buildCustomizeStrip(kStrip); }

void EffectCustomize::SetStartingEffect(int set) { storekeys::write(storekeys::kEffect, set); }

void registerEffectCustomize(host::Registry& registry) {
  registry.component<EffectCustomize>("EffectCustomize");
}

}  // namespace game
