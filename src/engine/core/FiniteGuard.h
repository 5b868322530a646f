// The host setters that take numbers from game code store only finite ones. One NaN in a
// position spreads to every child's transform, to the body that follows it and to whatever is
// measured against it, and it never leaves again; an infinity turns into NaN at the first
// subtraction. A refused value is logged — naming the object and the setter, once per second —
// and the caller keeps the old value, so the game goes on and the log says where it went wrong.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/Object.h"

namespace engine {

bool isFinite(glm::vec3 value);
bool isFinite(glm::quat value);

// True when the value may be stored. Otherwise false, after the failure log has the refusal of
// `setter` ("setPosition", "Rigidbody.setVelocity") on the object.
bool acceptFinite(host::Object object, const char* setter, glm::vec3 value);
bool acceptFinite(host::Object object, const char* setter, glm::quat value);

}  // namespace engine
