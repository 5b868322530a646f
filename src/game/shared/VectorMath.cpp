#include "game/shared/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace game::vecmath {

namespace {

// Lengths below this count as zero: a direction from them would be noise.
constexpr float kTinyLength = 1e-6f;
constexpr float kMinSmoothTime = 0.0001f;  // s

template <glm::length_t N>
glm::vec<N, float> moveTowardsN(glm::vec<N, float> current, glm::vec<N, float> target,
                                float maxDistance) {
  const glm::vec<N, float> delta = target - current;
  const float distance = glm::length(delta);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

// The shared part of one damped step: omega and the decay of one step of deltaTime.
struct Damping {
  float omega;  // 1/s
  float decay;  // share of the spring's state left after the step
};

Damping damping(float smoothTime, float deltaTime) {
  const float omega = 2.0f / std::max(kMinSmoothTime, smoothTime);
  const float x = omega * deltaTime;
  // A close approximation of e^−x that stays well-behaved for large steps.
  return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

}  // namespace

float clamp(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

float clamp01(float value) { return clamp(value, 0.0f, 1.0f); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec2 moveTowards(glm::vec2 current, glm::vec2 target, float maxDistance) {
  return moveTowardsN(current, target, maxDistance);
}
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDistance) {
  return moveTowardsN(current, target, maxDistance);
}
glm::vec4 moveTowards(glm::vec4 current, glm::vec4 target, float maxDistance) {
  return moveTowardsN(current, target, maxDistance);
}

// A critically damped spring toward the target, integrated exactly for one step with e^−x
// approximated. The speed limit moves the spring's anchor no farther than maxSpeed ×
// smoothTime from the current value, which caps the speed the spring settles at to maxSpeed.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  const float smooth = std::max(kMinSmoothTime, smoothTime);
  const Damping d = damping(smooth, deltaTime);
  const float maxChange = maxSpeed * smooth;
  const float change = clamp(current - target, -maxChange, maxChange);
  const float anchor = current - change;
  const float temp = (velocity + d.omega * change) * deltaTime;
  velocity = (velocity - d.omega * temp) * d.decay;
  float out = anchor + (change + temp) * d.decay;
  // Passing the target lands on it, at rest.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  const float smooth = std::max(kMinSmoothTime, smoothTime);
  const Damping d = damping(smooth, deltaTime);
  const float maxChange = maxSpeed * smooth;
  glm::vec3 change = current - target;
  const float length = glm::length(change);
  if (length > maxChange) change *= maxChange / length;
  const glm::vec3 anchor = current - change;
  const glm::vec3 temp = (velocity + d.omega * change) * deltaTime;
  velocity = (velocity - d.omega * temp) * d.decay;
  glm::vec3 out = anchor + (change + temp) * d.decay;
  // Past the target along the line toward it: land on it, at rest.
  if (glm::dot(target - current, out - target) > 0.0f) {
    out = target;
    velocity = glm::vec3(0.0f);
  }
  return out;
}

float angleBetween(glm::vec3 from, glm::vec3 to) {
  const float lengths = glm::length(from) * glm::length(to);
  if (lengths < kTinyLength * kTinyLength) return 0.0f;
  const float cosine = clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine));
}

glm::vec3 slerpPosition(glm::vec3 a, glm::vec3 b, float t) {
  t = clamp01(t);
  const float lengthA = glm::length(a);
  const float lengthB = glm::length(b);
  if (lengthA < kTinyLength || lengthB < kTinyLength) return glm::mix(a, b, t);
  const glm::vec3 from = a / lengthA;
  const glm::vec3 to = b / lengthB;
  const float cosine = clamp(glm::dot(from, to), -1.0f, 1.0f);
  const float length = glm::mix(lengthA, lengthB, t);
  // The unit direction at right angles to `from` in the plane of the turn.
  glm::vec3 across = to - from * cosine;
  float acrossLength = glm::length(across);
  if (acrossLength < kTinyLength) {
    if (cosine > 0.0f) return from * length;  // same direction: only the length changes
    // Opposite directions: any right angle will do; take one away from `from`'s largest axis.
    const glm::vec3 axis = std::abs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    across = glm::cross(from, axis);
    acrossLength = glm::length(across);
  }
  across /= acrossLength;
  const float angle = std::acos(cosine) * t;  // radians
  return (from * std::cos(angle) + across * std::sin(angle)) * length;
}

glm::quat nlerpRotation(glm::quat a, glm::quat b, float t) {
  t = clamp01(t);
  // q and −q are the same rotation; blending toward the one nearer a goes the shorter way.
  if (glm::dot(a, b) < 0.0f) b = -b;
  const glm::quat blend(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                        a.z + (b.z - a.z) * t);
  return glm::normalize(blend);
}

}  // namespace game::vecmath
