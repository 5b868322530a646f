#include "game/creatures/Enemy.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "game/menus/Rank.h"
#include "game/player/HitFrom.h"
#include "game/player/Player.h"
#include "game/shared/FastObject.h"
#include "game/shared/Names.h"
#include "game/world/Gun.h"
#include "game/world/GunFire.h"
#include "game/world/Spawner.h"
#include "host/Random.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kStartTimer = 3.0f;  // game seconds: a fresh enemy may attack at once
constexpr int kLookAtMin = 4;        // engage distance drawn from 4 to 15 m
constexpr int kLookAtEnd = 16;
constexpr float kRemovalDelay = 0.01f;  // game seconds from death to removal
constexpr float kHpGrowth = 0.02f;      // added to every new enemy's health per death
constexpr int kKillMoney = 5;
constexpr float kKillXp = 50.0f;

constexpr float kPunchReach = 2.0f;  // m
constexpr float kPunchInterval = 0.5f;
constexpr float kPunchDamage = 5.0f;

constexpr float kBulletDamage = 3.0f;
constexpr float kBlowDamage = 6.0f;
constexpr float kBlowPushBack = 5.0f;  // N, against the enemy's forward axis
constexpr float kBulletLinger = 1.0f;  // game seconds a player bullet stays after a hit

constexpr float kShotForce = 6.0f * 40000.0f;  // N along the gun's forward axis, one step
constexpr float kSoftShotForce = 6.0f * 30000.0f;
// The spread gun's pushes, pellet by pellet: the fourth and sixth, lifted on the left, are soft.
constexpr std::array<float, gunfire::kPellets> kVolleyPush = {
    kShotForce, kShotForce, kShotForce, kSoftShotForce, kShotForce, kSoftShotForce, kShotForce};

using gunfire::GunKind;

// The body's clips, played where the enemy punches, fires and is hurt.
const host::AnimatorParameter kPunchClip{"Punch"};
const host::AnimatorParameter kShootClip{"Shoot"};
const host::AnimatorParameter kHitClip{"Hit"};

// How an enemy shoots each kind of gun: its interval (game seconds) and its ray (m), by kind.
struct Pattern {
  float interval;
  float reach;
};
constexpr Pattern kPatterns[gunfire::kGunKinds] = {{2.0f, 60.0f}, {0.5f, 45.0f}, {4.0f, 25.0f}};

const host::ContactPoint& firstPoint(const host::Contact& contact) {
  if (contact.points.empty()) throw std::out_of_range("contact without points");
  return contact.points.front();
}

}  // namespace

void Enemy::fields(host::Fields<Enemy>& f) {
  f("Agent", &Enemy::Agent)("pelaaja", &Enemy::pelaaja)("pelaaja2", &Enemy::pelaaja2);
  f("DestroyGameObject", &Enemy::DestroyGameObject)("dgame", &Enemy::dgame);
  f("HoldingObject", &Enemy::HoldingObject)("enemyhp", &Enemy::enemyhp);
  f("timetoshoot", &Enemy::timetoshoot)("Bullet", &Enemy::Bullet)("anim", &Enemy::anim);
  f("LookAtFloat", &Enemy::LookAtFloat)("Effect", &Enemy::Effect);
}

void Enemy::onFirstFrame() {
  enemyhp = maxenemyhp;
  timetoshoot = kStartTimer;
  if (HoldingObject) {
    // The carried gun neither collides nor falls until it is dropped.
    HoldingObject.component<host::BoxCollider>().setEnabled(false);
    HoldingObject.component<host::Rigidbody>().useGravity = false;
  }
  pelaaja = host::scene::find(objects::kPlayer);
  host::Object second = host::scene::find(objects::kSecondPlayer);
  pelaaja2 = second ? second : pelaaja;
  LookAtFloat = static_cast<float>(host::random::range(kLookAtMin, kLookAtEnd));
  startRoutine(Walk());
}

void Enemy::onFrame() {
  deathStep();
  attackStep();
}

void Enemy::deathStep() {
  timetoshoot += host::time::frameTime();
  if (enemyhp > 0.0f) return;
  if (HoldingObject) dropGun();
  if (!dgame) {
    const host::Object self = object();
    host::scene::instantiate(DestroyGameObject, self.position(), self.rotation());
    maxenemyhp += kHpGrowth;
    Player::Money += kKillMoney;
    Rank::KILLS += 1;
    Rank::XP.at(0) += kKillXp;
    Rank::UpdateRank();
    Spawner::EnemyCount -= 1;
    Player::KillCount += 1;
  }
  dgame = true;
  // Asked again every frame until it is gone; the first request is the one that counts.
  host::scene::remove(object(), kRemovalDelay);
}

void Enemy::dropGun() {
  HoldingObject.component<host::BoxCollider>().setEnabled(true);
  HoldingObject.component<host::Rigidbody>().useGravity = true;
  HoldingObject.setParent({}, true);
  Gun& gun = HoldingObject.component<Gun>();
  gun.startRoutine(gun.enumerator());
  HoldingObject = {};
}

bool Enemy::raySeesPlayer(float length) const {
  const host::Object self = object();
  const glm::vec3 forward = self.forward();
  host::RaycastHit hit;
  if (!host::physics::raycast(self.position() + forward, forward, length, hit)) return false;
  return hit.object && hit.object.hasTag(tags::kPlayer);
}

void Enemy::attackStep() {
  if (!HoldingObject) {
    if (raySeesPlayer(kPunchReach) && timetoshoot >= kPunchInterval) {
      timetoshoot = 0.0f;
      Player::Hp -= kPunchDamage;  // a punch leaves the time scale alone
      hitfrom::record(object().position());
      playClip(kPunchClip);
    }
    return;
  }
  if (!HoldingObject.hasTag(tags::kGun)) return;
  const std::optional<GunKind> kind = gunfire::gunKind(HoldingObject.component<Gun>().id);
  if (!kind) return;
  const Pattern& pattern = kPatterns[static_cast<std::size_t>(*kind)];
  if (timetoshoot < pattern.interval || !raySeesPlayer(pattern.reach)) return;
  // An enemy's shot brings the world back to normal speed, whatever slow time was doing.
  host::time::setTimeScale(1.0f);
  timetoshoot = 0.0f;
  playClip(kShootClip);
  switch (*kind) {
    case GunKind::Single:
      fireOne(static_cast<float>(host::random::range(-50, 50)));
      break;
    case GunKind::Automatic:
      fireOne(host::random::range(-200.0f, 200.0f));
      break;
    case GunKind::Spread:
      firePellets();
      break;
  }
}

void Enemy::fireOne(float spread) {
  const host::Object gun = HoldingObject;
  const glm::vec3 forward = gun.forward();
  gunfire::spawnBullet(Bullet, gun.position() + 0.5f * forward, gun.rotation(),
                       kShotForce * forward + spread * gun.right());
}

void Enemy::firePellets() {
  // The first pellet leaves from the gun itself, the others from a unit ahead of it; all are
  // set apart along the gun's right and up axes and pushed along its forward and right axes.
  const host::Object gun = HoldingObject;
  const glm::vec3 at = gun.position(), f = gun.forward();
  gunfire::firePellets(
      Bullet, {at, at + f, gun.right(), gun.up(), gun.rotation(), f, gun.right(), kVolleyPush});
}

void Enemy::onContact(const host::Contact& contact) {
  const host::Object other = contact.other;
  if (other.hasTag(tags::kBullet) && !dgame) {
    host::scene::instantiate(Effect, firstPoint(contact).point, glm::quat(1, 0, 0, 0));
    host::scene::remove(other, kBulletLinger);
    enemyhp -= kBulletDamage;
    playClip(kHitClip);
  }
  // A dying enemy still takes the blow and pushes the object away.
  if (fastobject::hitsHard(other) && fastobject::movesFast(contact.otherBody->velocity())) {
    host::scene::instantiate(Effect, firstPoint(contact).point, glm::quat(1, 0, 0, 0));
    enemyhp -= kBlowDamage;
    contact.otherBody->addForce(-kBlowPushBack * object().forward());
    playClip(kHitClip);
  }
}

void Enemy::playClip(const host::AnimatorParameter& trigger) {
  if (anim) anim->setTrigger(trigger);
}

void registerEnemy(host::Registry& registry) { registry.component<Enemy>("Enemy"); }

}  // namespace game
