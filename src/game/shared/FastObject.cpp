/*
 * Judges hard hits by two independent tests, one on an object's tag and one on its velocity.
 */
#include "game/shared/FastObject.h"

#include <cmath>
#include <string_view>

#include "game/shared/Names.h"

namespace game::fastobject {

bool hitsHard(const host::Object& other) {
  for (std::string_view tag : {tags::kItem, tags::kGun, tags::kMelee, tags::kFriendly})
    if (other.hasTag(tag)) return true;
  return false;
}

// Axes are tested separately: (0.3, 0.3, 0.3) is not fast, though its length is about 0.52.
bool movesFast(glm::vec3 velocity) {
  return std::abs(velocity.x) >= kFastSpeed || std::abs(velocity.y) >= kFastSpeed ||
         std::abs(velocity.z) >= kFastSpeed;
}

}  // namespace game::fastobject
