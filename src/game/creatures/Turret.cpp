#include "game/creatures/Turret.h"

#include <array>

#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "game/shared/VectorMath.h"
#include "game/world/GunFire.h"
#include "host/Physics.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kReturn = 0.15f;         // share of the way back to the parent's rotation a step
constexpr float kShotInterval = 0.35f;   // game seconds
constexpr float kSightReach = 6.0f;      // m
constexpr float kSideLook = 0.25f;       // the side rays lean this far along the right axis
constexpr float kShotForce = 100000.0f;  // N for one physics step, along the turret's forward
constexpr float kSpentRemoval = 1.0f;    // game seconds from the last shot's frame to removal

}  // namespace

void Turret::fields(host::Fields<Turret>& f) {
  f("Ammo", &Turret::Ammo)("ReadyToShoot", &Turret::ReadyToShoot)("Bullet", &Turret::Bullet);
  f("GunSound", &Turret::GunSound)("GameAudioS", &Turret::GameAudioS);
}

void Turret::onPhysicsStep() {
  host::Object self = object();
  const host::Object parent = self.parent();
  if (!parent) return;
  self.setRotation(vecmath::nlerpRotation(self.rotation(), parent.rotation(), kReturn));
}

void Turret::onFrame() {
  ReadyToShoot += host::time::frameTime();
  if (ReadyToShoot >= kShotInterval && Ammo >= 1) {
    search();
  } else if (Ammo <= 0) {
    // Asked again every frame until it is gone: whatever the player picks up meanwhile leaves
    // the hand slot too.
    Player::GameObjectOnHand = {};
    host::scene::remove(object(), kSpentRemoval);
  }
}

void Turret::search() {
  host::Object self = object();
  const glm::vec3 from = self.position(), f = self.forward(), r = self.right();
  // Only the first ray that hits anything counts: a wall ahead hides what stands to the sides.
  const std::array<glm::vec3, 3> directions = {f, f + kSideLook * r, f - kSideLook * r};
  for (const glm::vec3& direction : directions) {
    host::RaycastHit hit;
    if (!host::physics::raycast(from, direction, kSightReach, hit)) continue;
    if (!hit.object.hasTag(tags::kEnemy)) return;
    self.lookAt(hit.object.position());
    Shoot();
    return;
  }
}

void Turret::Shoot() {
  Ammo -= 1;
  GameAudioS->setClip(GunSound);
  GameAudioS->play();
  ReadyToShoot = 0.0f;
  const host::Object self = object();
  gunfire::spawnBullet(Bullet, self.position() + self.forward(), self.rotation(),
                       kShotForce * self.forward());
}

void registerTurret(host::Registry& registry) { registry.component<Turret>("Turret"); }

}  // namespace game
