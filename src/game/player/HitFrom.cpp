#include "game/player/HitFrom.h"

namespace game::hitfrom {

namespace {

// Presentation only: the flash compares serials, so a value left from an earlier scene or test
// is never taken for a new hit.
Hit latestHit;

}  // namespace

void record(glm::vec3 source) {
  latestHit.position = source;
  latestHit.serial += 1;
}

Hit latest() { return latestHit; }

}  // namespace game::hitfrom
