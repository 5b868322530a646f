#include "game/scenes/SKinRotate.h"

#include "host/Time.h"

namespace game {

void SKinRotate::onFrame() {
  // Roll is applied first of the three Euler angles, so a turn about the object's own z axis
  // adds to its world roll and keeps its pitch and yaw.
  object().rotate({0.0f, 0.0f, kDegreesPerSecond * host::time::frameTime()}, host::Space::Self);
}

void registerSKinRotate(host::Registry& registry) { registry.component<SKinRotate>("SKinRotate"); }

}  // namespace game
