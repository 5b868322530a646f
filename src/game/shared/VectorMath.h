// Vector helpers the game's components share: stepping a value toward a target by a bounded
// amount, a critically damped approach that keeps its velocity with the caller, clamping, the
// angle between two directions, and the two once-per-frame interpolations a carried object
// follows the view with (positions turned about the world origin, rotations blended on their
// unit quaternions). All are pure functions of their arguments; callers pass the time step
// (usually host::time::frameTime()), so each is exact to test and the same in every run.
#pragma once

#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game::vecmath {

inline constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();

// `value` kept within [lo, hi] (lo wins when hi < lo); clamp01 within [0, 1].
float clamp(float value, float lo, float hi);
float clamp01(float value);

// `current` stepped toward `target` by at most `maxDelta`, landing on it when it is that close
// or closer. A negative maxDelta steps away.
float moveTowards(float current, float target, float maxDelta);
// The same for points, by straight-line distance (colours as 4-vectors included).
glm::vec2 moveTowards(glm::vec2 current, glm::vec2 target, float maxDistance);
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDistance);
glm::vec4 moveTowards(glm::vec4 current, glm::vec4 target, float maxDistance);

// One step of `deltaTime` seconds of a critically damped approach from `current` toward
// `target` that takes roughly `smoothTime` seconds (at least 0.0001), moving no faster than
// `maxSpeed` units per second. `velocity` (units per second) belongs to the caller and carries
// the motion from one call to the next. It never passes the target: a step that would lands on
// it. A step of no time (deltaTime 0 or less, as at time scale 0) moves nothing and keeps the
// velocity.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kNoSpeedLimit);
// The same for vectors: the speed limit applies to the length of the motion and the landing to
// the straight line toward the target.
glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = kNoSpeedLimit);

// Degrees between two directions, 0..180; 0 when either is (nearly) zero.
float angleBetween(glm::vec3 from, glm::vec3 to);

// Positions as vectors from the world origin: the result's direction turns from a's toward b's
// by the fraction t of the angle between them, and its length is the blend of the two lengths
// by t; t is clamped to 0..1. A zero vector has no direction, so then the points are blended in
// a straight line; opposite directions turn through some direction at right angles to them.
glm::vec3 slerpPosition(glm::vec3 a, glm::vec3 b, float t);

// The normalised linear blend of two rotations, componentwise on their unit quaternions, the
// shorter way round; t is clamped to 0..1.
glm::quat nlerpRotation(glm::quat a, glm::quat b, float t);

}  // namespace game::vecmath
