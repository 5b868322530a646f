#include "game/scenes/RotationStuff.h"

#include "host/Time.h"

namespace game {

void RotationStuff::onFrame() {
  // Yaw is applied last of the three Euler angles, so a turn about the world's y axis adds to
  // the world yaw and leaves pitch and roll alone, with no trip through angles that could flip.
  object().rotate({0.0f, kDegreesPerSecond * host::time::frameTime(), 0.0f}, host::Space::World);
}

void registerRotationStuff(host::Registry& registry) {
  registry.component<RotationStuff>("RotationStuff");
}

}  // namespace game
