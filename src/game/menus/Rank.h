// The rank display: rank, experience and total kills, kept in the settings store.
#pragma once

#include <array>

#include "host/Component.h"

namespace game {

class Rank : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the current rank; XP[0] the experience
  // gathered towards the next rank and XP[1] what the next rank needs; enemies killed over all
  // runs.
  static int RANK;
  static std::array<float, 2> XP;
  static int KILLS;
};

}  // namespace game
