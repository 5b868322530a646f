// The physics world's door into what bodies and colliders keep for it (their slot in the world,
// a body's force for the next step). Engine code includes this; game code cannot, so it can
// neither move a component between world slots nor skip the finite check on forces.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "host/Physics.h"

namespace host {
struct PhysicsAccess {
  static std::uint32_t& slot(Collider& c) { return c.physicsSlot_; }
  static std::uint32_t slot(const Collider& c) { return c.physicsSlot_; }
  static std::uint32_t& slot(Rigidbody& b) { return b.physicsSlot_; }
  static std::uint32_t slot(const Rigidbody& b) { return b.physicsSlot_; }
  // N: what addForce has summed for the next physics step.
  static glm::vec3& pendingForce(Rigidbody& b) { return b.pendingForce_; }
  static glm::vec3 pendingForce(const Rigidbody& b) { return b.pendingForce_; }
};
}  // namespace host
