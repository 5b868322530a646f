// The settings menu: look sensitivity, volume, crosshair and screen settings, and the handlers
// its buttons and toggles call.
#pragma once

#include "host/Component.h"

namespace game {

class Ui : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the master volume 0..1 of the game's
  // sounds; a flag nothing reads; the index of the last screen resolution chosen.
  static float AudioVolume;
  static bool Ftime;
  static int resoid;
};

}  // namespace game
