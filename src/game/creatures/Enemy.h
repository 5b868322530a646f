// An enemy that chases the player over the navigation mesh and dies with rewards.
#pragma once

#include "host/Component.h"

namespace game {

class Enemy : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the health each enemy starts with; it
  // grows with every enemy death.
  static float maxenemyhp;
};

}  // namespace game
