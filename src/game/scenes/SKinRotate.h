// The skin previews' spin: rolls the object about its own depth axis at a fixed 250 degrees per
// game second, so a picture or a gun facing the viewer turns like a wheel.
#pragma once

#include "host/Component.h"
#include "host/Registry.h"

namespace game {

class SKinRotate : public host::Component {
 public:
  static constexpr float kDegreesPerSecond = 250.0f;  // game time

  void onFrame() override;
};

void registerSKinRotate(host::Registry& registry);

}  // namespace game
