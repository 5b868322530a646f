// What counts as a hard hit on a creature: an object the player throws or rides in (tagged
// "Item", "Gun", "Melee" or "Friendly") whose body moves at 0.4 m/s or more along any one world
// axis. Enemies, guards and friendly characters all take blows by this test, and items and guns
// judge their own strikes by the same speed.
#pragma once

#include <glm/glm.hpp>

#include "host/Object.h"

namespace game::fastobject {

inline constexpr float kFastSpeed = 0.4f;  // m/s along any one axis

// True for the four tags that hit hard.
bool hitsHard(const host::Object& other);

// True when any component of the velocity (m/s) is at least kFastSpeed either way.
bool movesFast(glm::vec3 velocity);

}  // namespace game::fastobject
