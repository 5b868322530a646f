// What touching things does to the player: every enemy bullet that touches it costs 1 health,
// is removed at the end of the frame and is made to pass through the player from the next
// physics step on, so one bullet never hurts twice. Bullets touching in the same step each count.
#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "host/Physics.h"
#include "host/Scene.h"

namespace game {

namespace {

constexpr float kBulletDamage = 1.0f;  // health per enemy bullet

}  // namespace

void Player::contactFields(host::Fields<Player>&) {}

void Player::onContact(const host::Contact& contact) {
  const host::Object other = contact.other;
  if (!other.hasTag(tags::kEnemyBullet)) return;
  Hp -= kBulletDamage;
  host::scene::remove(other);
  host::physics::ignoreCollision(*contact.otherCollider, *contact.thisCollider);
}

}  // namespace game
