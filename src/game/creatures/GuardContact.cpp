/*
 * Tests each contact twice, first for a bullet and then for a hard hit. Both tests share the
 * caller's death flag, so whichever kills first keeps the other from paying again.
 */
#include "game/creatures/GuardContact.h"

#include "game/player/Player.h"
#include "game/shared/FastObject.h"
#include "game/shared/Names.h"
#include "game/world/Spawner.h"
#include "host/Scene.h"

namespace game {

namespace {

constexpr float kRemovalDelay = 0.01f;  // game seconds from death to removal
constexpr int kKillMoney = 5;
constexpr float kBlowPushBack = 5.0f;  // N, against the character's forward axis

// Pays the money too, so it must run only while the death flag is still clear.
void leaveRemains(const host::Object self, const host::Template& remains) {
  host::scene::instantiate(remains, self.position(), self.rotation());
  Player::Money += kKillMoney;
}

}  // namespace

void guardContact(host::Component& self, const host::Template& remains, bool& dgame,
                  const host::Contact& contact) {
  const host::Object me = self.object();
  const host::Object other = contact.other;
  if (other.hasTag(tags::kBullet) && !dgame) {
    leaveRemains(me, remains);
    dgame = true;
    host::scene::remove(me, kRemovalDelay);
    Player::KillCount += 1;
  }
  if (fastobject::hitsHard(other) && fastobject::movesFast(contact.otherBody->velocity())) {
    if (!dgame) {
      leaveRemains(me, remains);
      Spawner::EnemyCount -= 1;
      Player::KillCount += 1;
    }
    dgame = true;
    host::scene::remove(me, kRemovalDelay);
    // The push follows the character's facing, not the side that was hit: one facing +z pushes
    // with (0, 0, -5) N even from behind.
    contact.otherBody->addForce(-kBlowPushBack * me.forward());
  }
}

}  // namespace game
