/*
 * Gathers frame time in onFrame and spends it in onContact, where a touch by a tagged object
 * counts only once a full second is there. Copying and removal are separate steps, so an empty
 * first slot still lets the touching object be removed.
 */
#include "game/world/SpawnesOnTouch.h"

#include "host/Random.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kCooldown = 1.0f;                    // game seconds between triggers
constexpr glm::vec3 kSpawnOffset{0.0f, 1.0f, 0.0f};  // m above the spawner

}  // namespace

void SpawnesOnTouch::fields(host::Fields<SpawnesOnTouch>& f) {
  f("gtag", &SpawnesOnTouch::gtag)("gspawn", &SpawnesOnTouch::gspawn);
  f("destroyC", &SpawnesOnTouch::destroyC)("audios", &SpawnesOnTouch::audios);
}

// Four frames of 0.25 s reach 1.0, which onContact accepts, as it refuses only smaller values.
void SpawnesOnTouch::onFrame() { time += host::time::frameTime(); }

void SpawnesOnTouch::onContact(const host::Contact& contact) {
  for (const std::string& tag : gtag) {
    // The trigger restarts the cooldown, so one touch triggers once however many tags match.
    if (!contact.other.hasTag(tag) || time < kCooldown) continue;
    time = 0.0f;
    const host::Object self = object();
    // The empty() test comes first because front() on an empty vector is undefined.
    if (!gspawn.empty() && gspawn.front()) {
      const int pick = host::random::range(0, static_cast<int>(gspawn.size()));
      host::scene::instantiate(gspawn.at(static_cast<std::size_t>(pick)),
                               self.position() + kSpawnOffset, self.rotation());
    }
    if (destroyC) {
      if (host::AudioSource* sound = audios.get(); sound && !sound->isPlaying()) sound->play();
      host::scene::remove(contact.other);
    }
  }
}

void registerSpawnesOnTouch(host::Registry& registry) {
  registry.component<SpawnesOnTouch>("SpawnesOnTouch");
}

}  // namespace game
