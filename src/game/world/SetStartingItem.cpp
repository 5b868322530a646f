/*
 * Reads the stored item number on the first frame and, unless it is 0, creates a copy of that
 * template ahead of the player.
 */
#include "game/world/SetStartingItem.h"

#include "game/shared/Names.h"
#include "game/state/StoreKeys.h"
#include "host/Scene.h"

namespace game {

void SetStartingItem::fields(host::Fields<SetStartingItem>& f) {
  f("StartingWeapon", &SetStartingItem::StartingWeapon);
}

void SetStartingItem::onFirstFrame() {
  const int k = storekeys::read(storekeys::kStartingItem, storekeys::kStartingItemDefault);
  if (k == 0) return;
  // at() throws for a negative number too, since the cast makes it huge.
  const host::Template& item = StartingWeapon.at(std::size_t(k));
  const host::Object player = host::scene::find(objects::kPlayer);
  if (!player) return;
  host::scene::instantiate(item, player.position() + player.forward(), glm::quat(1, 0, 0, 0));
}

void registerSetStartingItem(host::Registry& registry) {
  registry.component<SetStartingItem>("SetStartingItem");
}

}  // namespace game
