// A scrolling strip: moves the object to the world's left at one unit per game second and,
// once it has gone past -7 on its parent's x axis, puts it back at +7 there (same local height
// and depth). Two copies 7 apart under one parent make an endless band.
#pragma once

#include "host/Component.h"
#include "host/Registry.h"

namespace game {

class MovingSkin : public host::Component {
 public:
  static constexpr float kUnitsPerSecond = 1.0f;  // world units per game second, to -x
  static constexpr float kWrapBelow = -7.0f;      // local x
  static constexpr float kWrapTo = 7.0f;          // local x

  void onFrame() override;
};

void registerMovingSkin(host::Registry& registry);

}  // namespace game
