/*
 * Turns bullet and enemy contacts into hits, which take points and then either remove the item or
 * update its bar.
 */
#include "game/world/Item.h"

#include "game/shared/FastObject.h"
#include "game/shared/Names.h"
#include "host/Scene.h"

namespace game {

void Item::fields(host::Fields<Item>& f) {
  f("hp", &Item::hp)("maxhp", &Item::maxhp)("hpbar", &Item::hpbar)("barscale", &Item::barscale);
}

void Item::onFirstFrame() {
  hp = maxhp;
  hpbar.setActive(false);
}

void Item::onContact(const host::Contact& contact) {
  if (contact.other.hasTag(tags::kBullet)) {
    hit(true);
  } else if (contact.other.hasTag(tags::kEnemy)) {
    // An item without a rigid body counts as slow: the touch costs nothing.
    const auto* body = object().findComponent<host::Rigidbody>();
    hit(body && fastobject::movesFast(body->velocity()));
  }
}

void Item::hit(bool damaging) {
  if (damaging) hp -= 1.0f;
  if (hp <= 0.0f) {
    host::scene::remove(object());
    return;
  }
  hpbar.setActive(true);
  // With maxhp 5, the first damaging hit leaves 4 points and a fill scale of 0.8.
  barscale.setLocalScale({hp / maxhp, 1.0f, 0.0f});
}

void registerItem(host::Registry& registry) { registry.component<Item>("Item"); }

}  // namespace game
