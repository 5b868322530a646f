#include "game/world/Item.h"

#include <cmath>

#include "game/shared/Names.h"
#include "host/Scene.h"

namespace game {

namespace {

// m/s: any velocity component at least this counts as a strike, as enemies judge thrown things.
constexpr float kFastSpeed = 0.4f;

bool movesFast(glm::vec3 velocity) {
  return std::abs(velocity.x) >= kFastSpeed || std::abs(velocity.y) >= kFastSpeed ||
         std::abs(velocity.z) >= kFastSpeed;
}

}  // namespace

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
    const auto* body = object().findComponent<host::Rigidbody>();
    hit(body && movesFast(body->velocity()));
  }
}

void Item::hit(bool damaging) {
  if (damaging) hp -= 1.0f;
  if (hp <= 0.0f) {
    host::scene::remove(object());
    return;
  }
  hpbar.setActive(true);
  barscale.setLocalScale({hp / maxhp, 1.0f, 0.0f});
}

void registerItem(host::Registry& registry) { registry.component<Item>("Item"); }

}  // namespace game
