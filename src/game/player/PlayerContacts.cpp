// What touching things does to the player: every enemy bullet that touches it costs 1 health,
// is removed at the end of the frame and is made to pass through the player from the next
// physics step on, so one bullet never hurts twice. Bullets touching in the same step each count.
#include "game/player/HitFrom.h"
#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "host/Physics.h"
#include "host/Scene.h"

namespace game {

namespace {

constexpr float kBulletDamage = 1.0f;  // health per enemy bullet
constexpr float kTrailBack = 10.0f;    // m back along a bullet's path taken as where it came from

// Where the bullet came from: back along its path from where it touched, as a shot grazing the
// player's side touches ahead of the middle though it was fired from the side (a heavy bullet
// keeps its course through the contact). One lying still counts from where it touched.
glm::vec3 shotOrigin(const host::Object& bullet) {
  const glm::vec3 at = bullet.position();
  const auto* body = bullet.findComponent<host::Rigidbody>();
  const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
  if (glm::length(velocity) < 1e-3f) return at;
  return at - kTrailBack * glm::normalize(velocity);
}

}  // namespace

void Player::contactFields(host::Fields<Player>&) {}

void Player::onContact(const host::Contact& contact) {
  const host::Object other = contact.other;
  if (!other.hasTag(tags::kEnemyBullet)) return;
  Hp -= kBulletDamage;
  hitfrom::record(shotOrigin(other));
  host::scene::remove(other);
  host::physics::ignoreCollision(*contact.otherCollider, *contact.thisCollider);
}

}  // namespace game
