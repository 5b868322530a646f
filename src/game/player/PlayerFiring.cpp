// Guns and melee: the held gun's firing patterns, the punch with an empty hand and the strike of
// a held melee object. One cooldown, ReadyToShoot, counts game seconds for all of them, so slow
// time slows the fire rate too; a shot or a hit sets it back to 0 (the excess is not carried
// over, so an automatic gun fires at the first frame boundary at or after its delay).
#include <array>

#include "game/creatures/Enemy.h"
#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "game/world/Gun.h"
#include "game/world/Spawner.h"
#include "host/Animator.h"
#include "host/Physics.h"

namespace game {

namespace {

using gunfire::GunKind;

constexpr float kShotForce = 100000.0f;  // N for one physics step, single shots
constexpr float kPelletForce = 70000.0f;
constexpr float kFastPelletForce = 90000.0f;  // the four lifted pellets
// The spread gun's pushes, pellet by pellet.
constexpr std::array<float, gunfire::kPellets> kVolleyPush = {
    kPelletForce,     kPelletForce,     kPelletForce,    kFastPelletForce,
    kFastPelletForce, kFastPelletForce, kFastPelletForce};

constexpr float kStrikeCooldown = 0.5f;  // game seconds before a punch or strike
constexpr float kPunchReach = 6.0f;      // units, from the camera itself
constexpr float kPunchDamage = 1.5f;
constexpr float kMeleeReach = 8.0f;
constexpr float kMeleeDamage = 4.0f;
constexpr std::size_t kHitClip = 0;

// The fists in the view (a child of the camera), shown only while their punch clip plays.
constexpr std::string_view kFists = "Fists";
const host::AnimatorParameter kFistsPunch{"Punch"};

void swingFists(const host::Object& view) {
  const host::Object fists = view.findChild(kFists);
  if (!fists) return;
  if (auto* animator = fists.findComponent<host::Animator>()) animator->setTrigger(kFistsPunch);
}

}  // namespace

void Player::shoot(host::Object held, Gun& gun, GunKind kind) {
  const bool trigger =
      kind == GunKind::Automatic ? host::input::held(fire1()) : host::input::pressed(fire1());
  if (!trigger || ReadyToShoot < gun.maxreadytoshoot || gun.ammo < 1) return;
  if (kind == GunKind::Single) Spawner::SPAWN = true;
  gun.ammo -= 1;  // one unit buys a whole volley of pellets too
  GameAudioS->setClip(gun.Sound);
  GameAudioS->play();
  ReadyToShoot = 0.0f;

  const host::Object view = Cam->object();
  const glm::vec3 p = view.position() + view.forward();
  const glm::vec3 f = held.forward();
  switch (kind) {
    case GunKind::Single:
      gunfire::spawnBullet(Bullet, p, held.rotation(), kShotForce * f);
      break;
    case GunKind::Automatic:
      gunfire::spawnBullet(Bullet, p, view.rotation(), kShotForce * f);
      break;
    case GunKind::Spread:
      // Every pellet leaves from one unit ahead of the camera, set apart along the camera's
      // right and up directions and pushed along the gun's forward and right: sideways spread
      // comes from the forces, height only from the offsets.
      gunfire::firePellets(
          Bullet, {p, p, view.right(), view.up(), held.rotation(), f, held.right(), kVolleyPush});
      break;
  }
}

// The ray starts at the camera itself, inside the player's own collider, which a ray from
// inside does not hit. An empty hand swings the fists in the view (when the camera has them) at
// every punch it throws, hit or miss. A miss leaves the cooldown counting, so it can be repeated
// next frame.
void Player::punchAndMelee() {
  const host::Object held = GameObjectOnHand;
  if (!host::input::pressed(fire1()) || ReadyToShoot < kStrikeCooldown) return;
  float reach = 0.0f, damage = 0.0f;
  if (!held) {
    reach = kPunchReach;
    damage = kPunchDamage;
  } else if (held.hasTag(tags::kMelee)) {
    reach = kMeleeReach;
    damage = kMeleeDamage;
  } else {
    return;
  }
  const host::Object view = Cam->object();
  if (!held) swingFists(view);  // a swing at the air shows too
  host::RaycastHit hit;
  if (!host::physics::raycast(view.position(), view.forward(), reach, hit)) return;
  if (!hit.object.hasTag(tags::kEnemy)) return;
  ReadyToShoot = 0.0f;
  GameAudioS->setClip(AudioClips.at(kHitClip));
  GameAudioS->play();
  hit.object.component<Enemy>().enemyhp -= damage;
}

}  // namespace game
