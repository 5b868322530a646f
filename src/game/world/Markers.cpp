#include "game/world/Markers.h"

#include "game/shared/Names.h"
#include "host/Scene.h"

namespace game {

namespace {

// Game seconds a player's bullet lingers after hitting untagged scenery.
constexpr float kBulletRemoveDelay = 0.01f;

}  // namespace

void Money::fields(host::Fields<Money>& f) { f("Givemoney", &Money::Givemoney); }

void Sieni::fields(host::Fields<Sieni>& f) { f("height", &Sieni::height)("time", &Sieni::time); }

void Tp::fields(host::Fields<Tp>& f) { f("pos", &Tp::pos); }

void Bullet::fields(host::Fields<Bullet>&) {}

void Bullet::onContact(const host::Contact& contact) {
  // Tagged objects (enemies, guns, items …) decide in their own contact rule what the bullet
  // does to them; only plain scenery swallows it.
  if (contact.other.hasTag(tags::kUntagged)) host::scene::remove(object(), kBulletRemoveDelay);
}

void registerMarkers(host::Registry& registry) {
  registry.component<Money>("Money");
  registry.component<Sieni>("Sieni");
  registry.component<Tp>("Tp");
  registry.component<Bullet>("Bullet");
}

}  // namespace game
