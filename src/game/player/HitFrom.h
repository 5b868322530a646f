// Where the player's latest health loss came from, for the damage flash to point at. Every place
// that takes health records the attacker's position here as it does so (a bullet where it
// touched, a puncher where it stands); nothing of the game reads it, so it changes no rule.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace game::hitfrom {

struct Hit {
  glm::vec3 position{0.0f};  // world position of the hit's source
  std::uint32_t serial = 0;  // grows by one with every record; 0 before the first
};

// Any time, where health is taken. Keeps the source's world position as the latest hit.
void record(glm::vec3 source);
// Any time. The latest hit recorded (serial 0 when there was none yet in this process).
Hit latest();

}  // namespace game::hitfrom
