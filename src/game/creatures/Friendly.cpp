#include "game/creatures/Friendly.h"

#include <glm/geometric.hpp>

#include "game/creatures/GuardContact.h"
#include "game/shared/Names.h"
#include "host/Random.h"
#include "host/Scene.h"

namespace game {

namespace {

constexpr float kArrived = 8.0f;  // m from the destination: time to pick the next

}  // namespace

void Friendly::fields(host::Fields<Friendly>& f) {
  f("Agent", &Friendly::Agent)("spawner", &Friendly::spawner)("randomint", &Friendly::randomint);
  f("DestroyGameObject", &Friendly::DestroyGameObject)("dgame", &Friendly::dgame);
}

void Friendly::onFirstFrame() {
  // Without a spawner, or with one that has no spawn points, the character stays where it is.
  const host::Object level = host::scene::find(objects::kSpawner);
  if (!level) return;
  spawner = level.findComponent<Spawner>();
  drawDestination();
}

void Friendly::drawDestination() {
  randomint = host::random::range(0, static_cast<int>(spawner->SpawnPoint.size()));
}

void Friendly::onFrame() {
  if (!spawner || spawner->SpawnPoint.empty()) return;
  const glm::vec3 destination = spawner->SpawnPoint.at(static_cast<std::size_t>(randomint));
  Agent->setDestination(destination);
  if (glm::distance(object().position(), destination) <= kArrived) drawDestination();
}

void Friendly::onContact(const host::Contact& contact) {
  guardContact(*this, DestroyGameObject, dgame, contact);
}

void registerFriendly(host::Registry& registry) { registry.component<Friendly>("Friendly"); }

}  // namespace game
