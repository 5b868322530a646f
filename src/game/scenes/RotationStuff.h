// A pickup-like spin: turns the object about the world's vertical axis at a fixed 250 degrees
// per game second, whatever its tilt or its parent's.
#pragma once

#include "host/Component.h"
#include "host/Registry.h"

namespace game {

class RotationStuff : public host::Component {
 public:
  static constexpr float kDegreesPerSecond = 250.0f;  // game time

  void onFrame() override;
};

void registerRotationStuff(host::Registry& registry);

}  // namespace game
