// A short-lived object: `EndObject` removes the object it sits on a fixed time after its first
// frame, which suits effects such as a hit's burst or an enemy's remains.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class EndObject : public host::Component {
 public:
  float time = 1.0f;  // game seconds from the first frame until the object goes

  static void fields(host::Fields<EndObject>& f);
  void onFirstFrame() override;
};

void registerEndObject(host::Registry& registry);

}  // namespace game
