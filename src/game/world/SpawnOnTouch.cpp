/*
 * Counts game time each frame and lets a touch by the right tag trigger only once the count has
 * reached the cooldown. A trigger restarts the count, spawns a random copy and pushes the spawner
 * back.
 */
#include "game/world/SpawnOnTouch.h"

#include "host/Random.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kCooldown = 3.0f;                    // game seconds between triggers
constexpr glm::vec3 kSpawnOffset{0.0f, 1.0f, 0.0f};  // m above the spawner
constexpr float kRecoil = 10000.0f;                  // N, against the spawner's forward axis

}  // namespace

void SpawnOnTouch::fields(host::Fields<SpawnOnTouch>& f) {
  f("gtag", &SpawnOnTouch::gtag)("gspawn", &SpawnOnTouch::gspawn);
}

void SpawnOnTouch::onFrame() { time += host::time::frameTime(); }

void SpawnOnTouch::onContact(const host::Contact& contact) {
  if (!contact.other.hasTag(gtag) || time < kCooldown) return;
  // Restarted even when gspawn is empty, so a spawner without templates still recoils at most once
  // per cooldown.
  time = 0.0f;
  const host::Object self = object();
  if (!gspawn.empty()) {
    // The upper bound is excluded: three templates give 0, 1 or 2.
    const int pick = host::random::range(0, static_cast<int>(gspawn.size()));
    host::scene::instantiate(gspawn.at(static_cast<std::size_t>(pick)),
                             self.position() + kSpawnOffset, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  if (auto* body = self.findComponent<host::Rigidbody>()) body->addForce(-kRecoil * self.forward());
}

void registerSpawnOnTouch(host::Registry& registry) {
  registry.component<SpawnOnTouch>("SpawnOnTouch");
}

}  // namespace game
