// The shared vector helpers, case by case: where a step lands, how the damped approach moves
// over many steps, and the two interpolations a carried object follows the view with.
#include "game/shared/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

namespace vm = game::vecmath;

void expectVec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(VectorMath, ClampKeepsValuesInRange) {
  struct Case {
    float value, lo, hi, expected;
  };
  const Case cases[] = {
      {0.5f, 0, 1, 0.5f}, {-2, 0, 1, 0},   {3, 0, 1, 1},
      {1, 0, 1, 1},       {-7, -5, 5, -5}, {2, 3, 1, 3},  // lo above hi: lo wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(vm::clamp(c.value, c.lo, c.hi), c.expected);
  }
  EXPECT_EQ(vm::clamp01(1.5f), 1.0f);
  EXPECT_EQ(vm::clamp01(-0.5f), 0.0f);
  EXPECT_EQ(vm::clamp01(0.25f), 0.25f);
}

TEST(VectorMath, MoveTowardsStepsByAtMostTheDistanceAndLandsOnTheTarget) {
  struct Case {
    const char* name;
    float current, target, maxDelta, expected;
  };
  const Case cases[] = {
      {"up by a step", 0, 10, 3, 3},
      {"down by a step", 10, 0, 3, 7},
      {"closer than a step lands", 9, 10, 3, 10},
      {"exactly a step lands", 7, 10, 3, 10},
      {"already there", 4, 4, 1, 4},
      {"no step", 1, 5, 0, 1},
      {"a negative step moves away", 1, 5, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(vm::moveTowards(c.current, c.target, c.maxDelta), c.expected);
  }

  // Vectors step along the straight line by at most the distance.
  expectVec(vm::moveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 2.5f), {1.5f, 2, 0});
  expectVec(vm::moveTowards(glm::vec3(1, 1, 1), glm::vec3(1, 1, 1.5f), 2.0f), {1, 1, 1.5f});
  expectVec(vm::moveTowards(glm::vec3(2), glm::vec3(2), 0.0f), glm::vec3(2));
  // Colours as 4-vectors: 0.15 a step toward half-transparent black.
  const glm::vec4 colour = vm::moveTowards(glm::vec4(0), glm::vec4(0, 0, 0, 0.5f), 0.15f);
  EXPECT_FLOAT_EQ(colour.a, 0.15f);
  const glm::vec2 flat = vm::moveTowards(glm::vec2(0), glm::vec2(0, -1), 5.0f);
  EXPECT_EQ(flat, glm::vec2(0, -1));
}

// From 0 toward 10 with a smooth time of 0.3 s at 120 steps a second: it rises steadily, never
// passes the target, and is all but there after a few smooth times.
TEST(VectorMath, SmoothDampConvergesWithoutOvershoot) {
  const float dt = 1.0f / 120;
  for (const float target : {10.0f, -10.0f}) {
    SCOPED_TRACE(target);
    float value = 0, velocity = 0, previous = 0;
    for (int i = 0; i < 240; ++i) {
      value = vm::smoothDamp(value, target, velocity, 0.3f, dt);
      ASSERT_LE(std::abs(value), std::abs(target)) << "step " << i;
      ASSERT_GE(std::abs(value), std::abs(previous)) << "step " << i;
      previous = value;
    }
    EXPECT_NEAR(value, target, 0.01f);
  }

  // A step that would pass the target lands on it, at rest.
  float velocity = 50;
  EXPECT_EQ(vm::smoothDamp(9.9f, 10.0f, velocity, 0.3f, 0.1f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);

  // No time passing (time scale 0) moves nothing and keeps the velocity, even at the target.
  velocity = 2;
  EXPECT_EQ(vm::smoothDamp(10.0f, 10.0f, velocity, 0.3f, 0.0f), 10.0f);
  EXPECT_EQ(velocity, 2.0f);
  glm::vec3 velocity3(1, 2, 3);
  EXPECT_EQ(vm::smoothDamp(glm::vec3(4), glm::vec3(4), velocity3, 0.3f, 0.0f), glm::vec3(4));
  EXPECT_EQ(velocity3, glm::vec3(1, 2, 3));
}

// A far target with a speed limit: no step moves faster than the limit (within rounding), and
// the speed settles just under it — closer the smaller the step is against the smooth time.
TEST(VectorMath, SmoothDampRespectsTheSpeedLimit) {
  struct Case {
    float smoothTime, dt, limit;
    float settlesAbove;  // the speed it settles at lies between this and the limit
  };
  for (const Case c : {Case{0.5f, 1.0f / 120, 1.0f, 0.99f}, Case{0.3f, 1.0f / 120, 3.0f, 2.95f},
                       Case{0.02f, 0.02f, 1.0f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << "smooth time " << c.smoothTime << ", step " << c.dt);
    float value = 0, velocity = 0;
    for (int i = 0; i < 1000; ++i) {
      const float before = value;
      value = vm::smoothDamp(value, 1000.0f, velocity, c.smoothTime, c.dt, c.limit);
      ASSERT_LE((value - before) / c.dt, c.limit * 1.0001f) << "step " << i;
    }
    EXPECT_GT(velocity, c.settlesAbove);
    EXPECT_LE(velocity, c.limit);
  }

  // Vectors: the limit holds for the length of the motion, which heads straight for the target.
  const float dt = 1.0f / 120;
  glm::vec3 point(0), velocity3(0);
  const glm::vec3 target(300, 400, 0);
  for (int i = 0; i < 1000; ++i) {
    const glm::vec3 before = point;
    point = vm::smoothDamp(point, target, velocity3, 0.5f, dt, 2.0f);
    ASSERT_LE(glm::length(point - before) / dt, 2.0f * 1.0001f) << "step " << i;
  }
  expectVec(glm::normalize(point), {0.6f, 0.8f, 0}, 1e-4f);
  EXPECT_GT(glm::length(velocity3), 1.98f);

  // Without a limit it gets there, and stops there.
  point = glm::vec3(0);
  velocity3 = glm::vec3(0);
  const glm::vec3 near(3, 4, 0);
  for (int i = 0; i < 240; ++i) point = vm::smoothDamp(point, near, velocity3, 0.2f, dt);
  expectVec(point, near, 1e-3f);
}

TEST(VectorMath, AngleBetweenIsInDegrees) {
  struct Case {
    glm::vec3 from, to;
    float degrees;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, 1, 0}, 0},    {{0, 1, 0}, {1, 0, 0}, 90}, {{0, 1, 0}, {0, -3, 0}, 180},
      {{1, 0, 0}, {1, 1, 0}, 45},   {{0, 0, 2}, {0, 5, 5}, 45}, {{0, 0, 0}, {1, 0, 0}, 0},
      {{3, 0, 0}, {-1, 0, 1}, 135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_NEAR(vm::angleBetween(c.from, c.to), c.degrees, 1e-3f);
  }
}

// Positions turn about the world origin by the fraction of the angle, with the length blended
// by the same fraction.
TEST(VectorMath, SlerpPositionTurnsByTheAngleAndBlendsTheLength) {
  const float s = std::sqrt(0.5f);
  struct Case {
    const char* name;
    glm::vec3 a, b;
    float t;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {"half of a right angle", {1, 0, 0}, {0, 0, 1}, 0.5f, {s, 0, s}},
      {"lengths blend too", {2, 0, 0}, {0, 4, 0}, 0.5f, {3 * s, 3 * s, 0}},
      {"a third of the way", {0, 0, 3}, {3, 0, 0}, 1.0f / 3, {1.5f, 0, 3 * std::sqrt(0.75f)}},
      {"0 is the start", {1, 2, 3}, {-3, 1, 0}, 0, {1, 2, 3}},
      {"1 is the end", {1, 2, 3}, {-3, 1, 0}, 1, {-3, 1, 0}},
      {"fractions above 1 are clamped", {1, 0, 0}, {0, 2, 0}, 1.7f, {0, 2, 0}},
      {"fractions below 0 are clamped", {1, 0, 0}, {0, 2, 0}, -1, {1, 0, 0}},
      {"the same direction only scales", {0, 1, 0}, {0, 5, 0}, 0.6f, {0, 3.4f, 0}},
      {"from the origin it is a straight line", {0, 0, 0}, {0, 0, 4}, 0.6f, {0, 0, 2.4f}},
      {"a carried item 0.6 of the way", {0, 1, 2}, {0, 1.5f, 3}, 0.6f, {0, 1.3f, 2.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectVec(vm::slerpPosition(c.a, c.b, c.t), c.expected);
  }

  // Opposite directions pass through a direction at right angles to both, at the blended length.
  const glm::vec3 half = vm::slerpPosition({0, 0, 2}, {0, 0, -4}, 0.5f);
  EXPECT_NEAR(glm::length(half), 3.0f, 1e-5f);
  EXPECT_NEAR(half.z, 0.0f, 1e-5f);
}

// Rotations blend componentwise on the unit quaternion and come out unit length, the shorter
// way round even when the second is given as its negative.
TEST(VectorMath, NlerpRotationTakesTheShorterWay) {
  const glm::quat identity(1, 0, 0, 0);
  const glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const glm::quat yaw270 = glm::angleAxis(glm::radians(270.0f), glm::vec3(0, 1, 0));
  struct Case {
    const char* name;
    glm::quat a, b;
    float t;
    float yawDegrees;  // about +y, −180..180
  };
  const Case cases[] = {
      {"half of a quarter turn", identity, yaw90, 0.5f, 45},
      {"the negative form gives the same", identity, -yaw90, 0.5f, 45},
      {"270 is the short way to -90", identity, yaw270, 0.5f, -45},
      {"0 is the start", yaw90, identity, 0, 90},
      {"fractions are clamped", identity, yaw90, 2, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::quat q = vm::nlerpRotation(c.a, c.b, c.t);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    const glm::vec3 forward = q * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), c.yawDegrees, 1e-3f);
  }

  // Not a slerp: a quarter of the way along a half turn is the normalised componentwise blend.
  const glm::quat yaw180(0, 0, 1, 0);  // w, x, y, z
  const glm::quat quarter = vm::nlerpRotation(identity, yaw180, 0.25f);
  const glm::vec3 forward = quarter * glm::vec3(0, 0, 1);
  const float expected = glm::degrees(2 * std::atan2(0.25f, 0.75f));  // ≈ 36.87, not 45
  EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), expected, 1e-3f);
}

}  // namespace
