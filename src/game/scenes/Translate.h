// Steady drift: moves the object along its own forward direction at `speed` units per game
// second, for clouds, birds and anything that just keeps going. Frame time is game time, so
// slow time slows the drift too.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class translate : public host::Component {
 public:
  float speed = 0.0f;  // units per game second along forward

  static void fields(host::Fields<translate>& f);
  void onFrame() override;
};

void registerTranslate(host::Registry& registry);

}  // namespace game
