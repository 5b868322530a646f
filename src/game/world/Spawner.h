// A spawner releases enemies one at a time at spawn points out of the player's sight, and now and
// then drops a health pickup for a hurt player. Every spawner shares two game-wide values: the
// switch SPAWN, without which none releases anything, and EnemyCount, the live enemies that the
// spawners have released (enemies take themselves off when they die). A spawner's timer runs
// only while few enough enemies are alive — three or fewer, or 24 or fewer in zombie mode — so
// the fourth (or 25th) release stops it until one dies. A release never happens within 30 m of
// the main camera: the expired timer simply tries a new spawn point next frame.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Routine.h"

namespace game {

class Spawner : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): enemies released and not yet dead, and
  // the switch without which no spawner releases any.
  static int EnemyCount;
  static bool SPAWN;

  // Scene fields.
  std::vector<host::Template> Enemy;  // one is copied per release
  std::vector<glm::vec3> SpawnPoint;  // world positions, m
  // [0]: game seconds gathered since the last release (run-time state); [1]: seconds between
  // releases. Fewer than two entries and the spawner releases nothing.
  std::vector<float> SpawnTime;
  host::Template Hpobj;       // the health pickup
  bool SpawnOnStart = false;  // switch spawning on 1.5 game seconds after the first frame

  static void fields(host::Fields<Spawner>& f);

  void onFirstFrame() override;
  void onFrame() override;

  // A new switch-on routine: 1.5 game seconds later it sets SPAWN. The caller starts it; only
  // the spawner's own first frame does.
  host::Routine spawn();
};

// Registers Spawner.
void registerSpawner(host::Registry& registry);

}  // namespace game
