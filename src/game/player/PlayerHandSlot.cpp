// The hand slot: what the player carries, picks up and uses on the spot, and where the held
// object sits in front of the view. Items, guns, melee weapons and creatures go into the hand and
// are carried with their physics quietened (no collider, no velocity, no gravity) until a throw
// gives it back with a push along the view; health pickups, mushrooms, money and sounding objects
// are used where they lie. The held object follows the view by fixed per-frame fractions, so it
// trails further behind at low frame rates.
#include <optional>
#include <string_view>

#include "game/creatures/Kurkkumopo.h"
#include "game/motor/PlayerMotor.h"
#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "game/shared/VectorMath.h"
#include "game/world/Gun.h"
#include "game/world/GunFire.h"
#include "game/world/Markers.h"
#include "game/world/Spawner.h"
#include "host/Physics.h"
#include "host/Scene.h"
#include "host/Text.h"

namespace game {

namespace {

// Pushes of a throw, newtons for one physics step.
constexpr float kItemThrow = 70000.0f;
constexpr float kGunThrow = 50000.0f;
constexpr float kMeleeThrow = 60000.0f;
constexpr float kCreatureThrow = 65000.0f;

constexpr float kEmptyHandWalkSpeed = 15.0f;    // units per second
constexpr float kEmptyHandFieldOfView = 60.0f;  // degrees
constexpr float kCreatureWalkFactor = 1.5f;     // × the creature's MoveSpeed

constexpr float kPickUpReach = 6.0f;  // units, from one unit in front of the camera
constexpr float kHealthPickup = 15.0f;
constexpr std::size_t kPickUpClip = 2;

// Where held things sit, in units along the camera's forward, right and up directions.
constexpr glm::vec3 kItemHold{0.0f, 0.0f, 3.0f};
constexpr glm::vec3 kSideHold{0.3f, -0.8f, 2.5f};  // melee weapons and creatures
constexpr float kFollowPosition = 0.6f;            // share of the way taken each frame
constexpr float kFollowRotation = 0.5f;
constexpr float kSwingCooldown = 0.5f;  // game seconds after a hit during which a melee swings
constexpr float kSwingStep = 5.0f;      // degrees per frame about the weapon's x axis

constexpr std::string_view kThrowCaption = "THROW";
constexpr std::string_view kShootCaption = "SHOOT";

// A point given along a view's right (x), up (y) and forward (z) directions.
glm::vec3 inView(host::Object view, glm::vec3 offset) {
  return view.position() + offset.z * view.forward() + offset.x * view.right() +
         offset.y * view.up();
}

}  // namespace

void Player::handSlotFields(host::Fields<Player>&) {}

void Player::carry(host::Object held) {
  held.component<host::BoxCollider>().setEnabled(false);
  auto& body = held.component<host::Rigidbody>();
  body.setVelocity(glm::vec3(0.0f));
  body.useGravity = false;
}

void Player::throwHeld(host::Object held, float force) {
  held.component<host::BoxCollider>().setEnabled(true);
  auto& body = held.component<host::Rigidbody>();
  body.useGravity = true;
  body.addForce(Cam->object().forward() * force);
  GameObjectOnHand = {};
}

// Guns fire from here (the shot itself is in PlayerFiring.cpp); an empty gun is thrown by the
// press that would have fired it, and a gun of an unknown kind stays in the hand for good.
void Player::handSlotAndFiring() {
  host::Object held = GameObjectOnHand;
  if (!held) {
    MobileThrow->text = "";
    AmmoText->text = "";
    playermove->walkSpeed = kEmptyHandWalkSpeed;
    Cam->fieldOfView = kEmptyHandFieldOfView;
    return;
  }
  if (held.hasTag(tags::kItem)) {
    MobileThrow->text = kThrowCaption;
    carry(held);
    if (host::input::held(fire2())) throwHeld(held, kItemThrow);
  } else if (held.hasTag(tags::kGun)) {
    Gun& gun = held.component<Gun>();
    MobileThrow->text = kThrowCaption;
    MobileFire->text = kShootCaption;
    carry(held);
    playermove->walkSpeed = gun.movementspeed;
    AmmoText->text = host::text::formatInt(gun.ammo);
    if (host::input::pressed(fire1())) Spawner::SPAWN = true;
    const std::optional<gunfire::GunKind> kind = gunfire::gunKind(gun.id);
    if (!kind) return;
    if (host::input::held(fire2()) || (host::input::pressed(fire1()) && gun.ammo < 1))
      throwHeld(held, kGunThrow);
    else
      shoot(held, gun, *kind);
  } else if (held.hasTag(tags::kMelee)) {
    MobileThrow->text = kThrowCaption;
    MobileFire->text = "";
    carry(held);
    if (host::input::pressed(fire2())) throwHeld(held, kMeleeThrow);
  } else if (held.hasTag(tags::kKurkkumopo)) {
    Kurkkumopo& creature = held.component<Kurkkumopo>();
    MobileThrow->text = kThrowCaption;
    carry(held);
    creature.onhand = true;
    if (host::input::held(fire2())) {
      creature.Fire2();
      throwHeld(held, kCreatureThrow);
    } else {
      playermove->walkSpeed = creature.MoveSpeed * kCreatureWalkFactor;
      held.setPosition(inView(Cam->object(), kSideHold));
      held.setEulerAngles(Hand.eulerAngles());
    }
  }
}

void Player::pickUp() {
  if (!host::input::pressed(fire1()) || GameObjectOnHand) return;
  const host::Object view = Cam->object();
  host::RaycastHit hit;
  if (!host::physics::raycast(view.position() + view.forward(), view.forward(), kPickUpReach, hit))
    return;
  pickUpObject(hit.object);
}

void Player::pickUpObject(host::Object target) {
  auto pickUpSound = [this] { GameAudioS->playOneShot(AudioClips.at(kPickUpClip)); };
  if (target.hasTag(tags::kItem) || target.hasTag(tags::kMelee) ||
      target.hasTag(tags::kKurkkumopo)) {
    pickUpSound();
    GameObjectOnHand = target;
  } else if (target.hasTag(tags::kGun)) {
    pickUpSound();
    // The first shot becomes possible a tenth of a game second later.
    ReadyToShoot = target.component<Gun>().maxreadytoshoot - 0.1f;
    GameObjectOnHand = target;
  } else if (target.hasTag(tags::kHp)) {
    pickUpSound();
    host::scene::remove(target);
    Hp += kHealthPickup;
  } else if (target.hasTag(tags::kPlaySound)) {
    target.component<host::AudioSource>().play();
  } else if (target.hasTag(tags::kSieni)) {
    pickUpSound();
    const Sieni& mushroom = target.component<Sieni>();
    // The lift is applied twice. The eaten mushroom also asked for a later routine "normal" on
    // the player, which the player never had: that request is left out as it changes nothing.
    if (mushroom.height != 0.0f) {
      host::Object body = object();
      body.translate({0.0f, mushroom.height, 0.0f}, host::Space::World);
      body.translate({0.0f, mushroom.height, 0.0f}, host::Space::World);
    }
    host::scene::remove(target);
  } else if (target.hasTag(tags::kMoney)) {
    pickUpSound();
    // Player::Money hides the marker's name here.
    Money += target.component<game::Money>().Givemoney;
    host::scene::remove(target);
  }
}

void Player::holdPose() {
  host::Object held = GameObjectOnHand;
  if (!held) return;
  const host::Object view = Cam->object();
  if (held.hasTag(tags::kItem)) {
    held.setPosition(
        vecmath::slerpPosition(held.position(), inView(view, kItemHold), kFollowPosition));
    held.setRotation(vecmath::nlerpRotation(held.rotation(), Hand.rotation(), kFollowRotation));
  } else if (held.hasTag(tags::kGun)) {
    const Gun& gun = held.component<Gun>();
    held.setPosition(inView(view, {gun.posright, gun.posup, gun.posforward}));
    held.setRotation(Hand.rotation());
  } else if (held.hasTag(tags::kMelee)) {
    held.setPosition(
        vecmath::slerpPosition(held.position(), inView(view, kSideHold), kFollowPosition));
    if (ReadyToShoot <= kSwingCooldown) {
      // The swing after a hit: a tilt each frame while the cooldown is short.
      glm::vec3 angles = held.eulerAngles();
      angles.x += kSwingStep;
      held.setEulerAngles(angles);
    } else {
      held.setRotation(vecmath::nlerpRotation(held.rotation(), Hand.rotation(), kFollowRotation));
    }
  }
}

}  // namespace game
