// A spawner that releases enemies in waves, out of the player's sight.
#pragma once

#include "host/Component.h"

namespace game {

class Spawner : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): enemies released and not yet dead, and
  // the switch without which no spawner releases any.
  static int EnemyCount;
  static bool SPAWN;
};

}  // namespace game
