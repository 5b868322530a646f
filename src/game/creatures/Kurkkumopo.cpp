#include "game/creatures/Kurkkumopo.h"

#include "game/creatures/Enemy.h"
#include "game/creatures/Pentagram.h"
#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "host/Object.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr int kLifter = 7;               // lifts the player early in each carry
constexpr int kHealer = 2;               // heals the player while carried
constexpr float kLiftSeconds = 1.0f;     // game seconds of each carry that lift
constexpr float kLiftSpeed = 20.0f;      // units per game second along the creature's up axis
constexpr float kHealPerFrame = 0.025f;  // health per frame, whatever the frame's length
constexpr float kContactDamage = 10.0f;  // enemy health lost per touch
constexpr std::size_t kLoopClip = 0;
constexpr std::size_t kThrowClip = 1;

// Only these kinds have a seat in the pentagram; the others pass through it.
bool seatsInPentagram(int kind) {
  return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 5;
}

}  // namespace

void Kurkkumopo::fields(host::Fields<Kurkkumopo>& f) {
  f("audioSource", &Kurkkumopo::audioSource)("audioClips", &Kurkkumopo::audioClips);
  f("MoveSpeed", &Kurkkumopo::MoveSpeed)("onhand", &Kurkkumopo::onhand)("id", &Kurkkumopo::id);
  f("canattack", &Kurkkumopo::canattack)("Rb", &Kurkkumopo::Rb);
  f("OnHandTime", &Kurkkumopo::OnHandTime);
}

void Kurkkumopo::onFirstFrame() { Rb = object().findComponent<host::Rigidbody>(); }

void Kurkkumopo::onFrame() {
  if (onhand) {
    OnHandTime += host::time::frameTime();
    host::AudioSource& voice = *audioSource;
    if (!voice.isPlaying()) {
      // Picking the creature up only starts its voice; it helps from the next frame on.
      voice.loop = true;
      voice.setClip(audioClips.at(kLoopClip));
      voice.play();
      return;
    }
    if (id == kLifter && OnHandTime <= kLiftSeconds) {
      if (!player_) player_ = host::scene::find(objects::kPlayer);
      player_.translate(host::time::frameTime() * kLiftSpeed * object().up(), host::Space::World);
    } else if (id == kHealer) {
      Player::Hp += kHealPerFrame;
    }
  } else if (id == kLifter) {
    OnHandTime = 0.0f;  // the next carry lifts for a full second again
  }
}

void Kurkkumopo::Fire2() {
  onhand = false;
  host::AudioSource& voice = *audioSource;
  voice.loop = false;
  voice.setClip(audioClips.at(kThrowClip));
  voice.play();
}

void Kurkkumopo::onTriggerEnter(const host::Collider& other) {
  const host::Object area = other.object();
  if (area.name() != objects::kPentagram || !seatsInPentagram(id)) return;
  Pentagram& pentagram = area.component<Pentagram>();
  ++pentagram.Kurkkumopot;
  object().setPosition(pentagram.Position.at(static_cast<std::size_t>(id)));
  Rb->constraints = host::kFreezeAll;
  // With its box collider off the seated creature can neither be picked up nor counted again.
  object().component<host::BoxCollider>().setEnabled(false);
}

void Kurkkumopo::onContact(const host::Contact& contact) {
  if (contact.other.hasTag(tags::kEnemy) && canattack)
    contact.other.component<Enemy>().enemyhp -= kContactDamage;
}

void registerKurkkumopo(host::Registry& registry) { registry.component<Kurkkumopo>("Kurkkumopo"); }

}  // namespace game
