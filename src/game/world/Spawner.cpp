#include "game/world/Spawner.h"

#include <glm/gtc/quaternion.hpp>

#include "game/player/Player.h"
#include "host/Random.h"
#include "host/Render.h"
#include "host/Scene.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kSwitchOnDelay = 1.5f;          // game seconds after the first frame
constexpr int kNormalCap = 3;                   // the timer runs while at most this many are alive
constexpr int kZombieCap = 24;                  // the same in zombie mode
constexpr float kNearestSpawnDistance = 30.0f;  // m from the main camera; nearer is never used
constexpr int kPickupChances = 100;             // one draw of 0..99 per release
constexpr int kPickupHighestDraw = 5;           // draws 0..5 drop a pickup: 6 in 100
constexpr float kHurtHealth = 75.0f;            // a pickup only while the player has less
constexpr float kPickupLifetime = 30.0f;        // game seconds until an untaken pickup goes

}  // namespace

void Spawner::fields(host::Fields<Spawner>& f) {
  f("Enemy", &Spawner::Enemy)("SpawnPoint", &Spawner::SpawnPoint)("SpawnTime", &Spawner::SpawnTime);
  f("Hpobj", &Spawner::Hpobj)("SpawnOnStart", &Spawner::SpawnOnStart);
}

void Spawner::onFirstFrame() {
  EnemyCount = 0;
  SPAWN = false;
  if (SpawnOnStart) startRoutine(spawn());
}

host::Routine Spawner::spawn() {
  co_await host::waitGameSeconds(kSwitchOnDelay);
  SPAWN = true;
}

void Spawner::onFrame() {
  if (!SPAWN) return;
  if (SpawnTime.size() < 2 || Enemy.empty() || SpawnPoint.empty()) return;

  // The count is compared before this spawner adds to it, so the last release below the cap
  // takes the count one past it; several spawners each release once their own timer expires.
  const int cap = Player::Zombie ? kZombieCap : kNormalCap;
  if (EnemyCount <= cap) SpawnTime[0] += host::time::frameTime();
  if (SpawnTime[0] < SpawnTime[1]) return;

  const int count = static_cast<int>(SpawnPoint.size());
  const glm::vec3 point = SpawnPoint.at(host::random::range(0, count));
  const glm::vec3 eye = host::render::mainCamera()->object().position();
  // In sight: the timer stays expired and the next frame draws again.
  if (glm::distance(eye, point) <= kNearestSpawnDistance) return;

  SpawnTime[0] = 0.0f;
  const glm::quat none{1.0f, 0.0f, 0.0f, 0.0f};
  const std::size_t kind =
      Player::Zombie ? 0 : host::random::range(0, static_cast<int>(Enemy.size()));
  host::scene::instantiate(Enemy.at(kind), point, none);
  EnemyCount += 1;

  if (host::random::range(0, kPickupChances) <= kPickupHighestDraw && Player::Hp < kHurtHealth)
    host::scene::remove(host::scene::instantiate(Hpobj, point, none), kPickupLifetime);
}

void registerSpawner(host::Registry& registry) { registry.component<Spawner>("Spawner"); }

}  // namespace game
