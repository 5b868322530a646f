/*
 * Lays out the strip of starting item buttons once, on the first frame, from one constant
 * description, and writes the number handed over by a clicked button to the store. The component
 * keeps no copy of the choice, so the stored value is the only record of it here.
 */
#include "game/menus/ItemCustomize.h"

#include "game/menus/CustomizeStrip.h"
#include "game/state/StoreKeys.h"

namespace game {

namespace {

constexpr CustomizeStrip kStrip{.templateName = "ItemCustomBtn",
                                .contentName = "Itemscroll content",
                                .count = 24,
                                .widenPerButton = 380.01f,
                                .firstPosition = {350.0f, -350.0f},
                                .step = 375.0f};

}  // namespace

void ItemCustomize::fields(host::Fields<ItemCustomize>& f) {
  f.handler("SetStartingItem", &ItemCustomize::SetStartingItem);
}

void ItemCustomize::onFirstFrame() { buildCustomizeStrip(kStrip); }

void ItemCustomize::SetStartingItem(int set) { storekeys::write(storekeys::kStartingItem, set); }

void registerItemCustomize(host::Registry& registry) {
  registry.component<ItemCustomize>("ItemCustomize");
}

}  // namespace game
