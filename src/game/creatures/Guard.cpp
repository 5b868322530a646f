#include "game/creatures/Guard.h"

#include <glm/geometric.hpp>

#include "game/creatures/GuardContact.h"
#include "game/shared/Names.h"
#include "game/world/Gun.h"
#include "game/world/GunFire.h"
#include "host/Random.h"
#include "host/Render.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr int kPistolId = 0;           // the only gun a guard knows how to fire
constexpr float kShotInterval = 2.0f;  // game seconds
constexpr float kSightReach = 40.0f;   // m, from a unit in front of the guard
constexpr float kTurnRange = 8.0f;     // m: nearer than this the guard faces the player
// The shot's push, N for one physics step, along the gun's forward and up axes; the right axis
// gets a whole number drawn from [-50, 50).
constexpr float kShotForward = 90000.0f;
constexpr float kShotLift = 1250.0f;
constexpr int kSpreadMin = -50;
constexpr int kSpreadEnd = 50;
constexpr float kMuzzle = 0.5f;  // m ahead of the gun

}  // namespace

void Guard::fields(host::Fields<Guard>& f) {
  f("pelaaja", &Guard::pelaaja)("timetoshoot", &Guard::timetoshoot)("Bullet", &Guard::Bullet);
  f("HoldingObject", &Guard::HoldingObject)("DestroyGameObject", &Guard::DestroyGameObject);
  f("dgame", &Guard::dgame);
}

void Guard::onFirstFrame() {
  pelaaja = host::scene::find(objects::kPlayer);
  if (HoldingObject) {
    // The carried gun neither collides nor falls: the guard keeps it for good.
    HoldingObject.component<host::BoxCollider>().setEnabled(false);
    HoldingObject.component<host::Rigidbody>().useGravity = false;
  }
}

void Guard::onFrame() {
  timetoshoot += host::time::frameTime();
  if (!HoldingObject) return;  // an unarmed guard stands still
  fireStep();
  turnStep();
}

void Guard::fireStep() {
  if (!HoldingObject.hasTag(tags::kGun) || HoldingObject.component<Gun>().id != kPistolId ||
      timetoshoot < kShotInterval)
    return;
  const host::Object self = object();
  const glm::vec3 facing = self.forward();
  host::RaycastHit hit;
  if (!host::physics::raycast(self.position() + facing, facing, kSightReach, hit)) return;
  if (!hit.object || !hit.object.hasTag(tags::kPlayer)) return;
  // A guard's shot brings the world back to normal speed, as an enemy's does.
  host::time::setTimeScale(1.0f);
  timetoshoot = 0.0f;
  const host::Object gun = HoldingObject;
  const glm::vec3 f = gun.forward();
  const float spread = static_cast<float>(host::random::range(kSpreadMin, kSpreadEnd));
  gunfire::spawnBullet(Bullet, gun.position() + kMuzzle * f, gun.rotation(),
                       kShotForward * f + kShotLift * gun.up() + spread * gun.right());
}

void Guard::turnStep() {
  const host::Object self = object();
  const glm::vec3 at = self.position();
  if (glm::distance(at, pelaaja.position()) > kTurnRange) return;
  const glm::vec3 camera = host::render::mainCamera()->object().position();
  object().lookAt({camera.x, at.y, camera.z});  // about the vertical axis only
}

void Guard::onContact(const host::Contact& contact) {
  guardContact(*this, DestroyGameObject, dgame, contact);
}

void registerGuard(host::Registry& registry) { registry.component<Guard>("Guard"); }

}  // namespace game
