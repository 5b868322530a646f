// What tests read of the engine's own state behind host/ components, through the same doors the
// engine uses; game code has neither.
#pragma once

#include <glm/glm.hpp>

#include "engine/physics/PhysicsAccess.h"

namespace testsupport {

// N: the force a body will get in its next physics step (what addForce has summed).
inline glm::vec3 pendingForce(const host::Rigidbody& body) {
  return host::PhysicsAccess::pendingForce(body);
}

}  // namespace testsupport
