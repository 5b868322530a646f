#include "game/scenes/MovingSkin.h"

#include "host/Time.h"

namespace game {

void MovingSkin::onFrame() {
  host::Object self = object();
  glm::vec3 position = self.position();
  position.x -= kUnitsPerSecond * host::time::frameTime();
  self.setPosition(position);
  // The move is in the world, the wrap in the parent's frame: under a turned or scaled parent
  // the strip still drifts to the screen's left and jumps back along its own band.
  const glm::vec3 local = self.localPosition();
  if (local.x < kWrapBelow) self.setLocalPosition({kWrapTo, local.y, local.z});
}

void registerMovingSkin(host::Registry& registry) { registry.component<MovingSkin>("MovingSkin"); }

}  // namespace game
