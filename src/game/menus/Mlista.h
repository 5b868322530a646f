// The mission list: which missions are done, shown on its key.
#pragma once

#include <array>

#include "host/Component.h"

namespace game {

class Mlista : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): per mission slot, done and paid.
  static std::array<bool, 10> done;
};

}  // namespace game
