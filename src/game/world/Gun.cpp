#include "game/world/Gun.h"

#include "game/shared/FastObject.h"
#include "game/shared/Names.h"
#include "host/Scene.h"

namespace game {

namespace {

constexpr float kDecaySeconds = 1.0f;  // game seconds between two losses of durability
constexpr float kDecayLoss = 0.1f;
constexpr float kHardHitLoss = 0.5f;

}  // namespace

void Gun::fields(host::Fields<Gun>& f) {
  f("id", &Gun::id)("gunname", &Gun::gunname)("ammo", &Gun::ammo)("hp", &Gun::hp);
  f("maxreadytoshoot", &Gun::maxreadytoshoot)("movementspeed", &Gun::movementspeed);
  f("Sound", &Gun::Sound)("posforward", &Gun::posforward)("posright", &Gun::posright);
  f("posup", &Gun::posup)("DestroyBool", &Gun::DestroyBool);
}

void Gun::onFirstFrame() {
  // A gun never pushes or blocks the player, wherever it lies or flies.
  if (host::Object player = host::scene::find(objects::kPlayer)) {
    host::physics::ignoreCollision(player.component<host::Collider>(),
                                   object().component<host::Collider>());
  }
  if (DestroyBool) startRoutine(enumerator());
}

host::Routine Gun::enumerator() {
  co_await host::waitGameSeconds(kDecaySeconds);
  hp -= kDecayLoss;
  // The next second belongs to a new routine, so every routine ever started keeps a chain.
  startRoutine(enumerator());
  if (hp <= 0.0f) host::scene::remove(object());
}

void Gun::onContact(const host::Contact& contact) {
  const host::Object other = contact.other;
  if (other.hasTag(tags::kBullet)) {
    host::scene::remove(object());
    host::scene::remove(other);
    return;
  }
  if (other.hasTag(tags::kEnemy)) {
    if (fastobject::movesFast(object().component<host::Rigidbody>().velocity())) hp -= kHardHitLoss;
    if (hp <= 0.0f) host::scene::remove(object());
  }
}

void registerGun(host::Registry& registry) { registry.component<Gun>("Gun"); }

}  // namespace game
