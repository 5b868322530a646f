// Physics materials as the player feels them: how far a box slides down a tilted static box, and
// how high a ball bounces, for each way the two sides' values combine. The expected value of each
// pair comes from host::combine and host::combineMode; the materials are picked so that every
// other mode would give a clearly different slide or bounce.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

using host::Combine;

class MaterialsTest : public PhysicsTest {};

host::PhysicsMaterial friction(float value, Combine mode) {
  host::PhysicsMaterial m;
  m.name = "test";
  m.dynamicFriction = m.staticFriction = value;
  m.frictionCombine = mode;
  return m;
}

const char* modeName(Combine mode) {
  for (const auto& [name, value] : host::EnumNames<Combine>::entries)
    if (value == mode) return name;
  return "?";
}

TEST_F(MaterialsTest, FrictionCombinesByTheModeThatWinsAndDecidesHowFarABoxSlides) {
  constexpr float kSlope = 25.0f;  // degrees
  constexpr int kSteps = 50;       // 1 s
  const float g = 9.81f;
  const float slope = glm::radians(kSlope);
  struct Case {
    float box;
    Combine boxMode;
    float ramp;
    Combine rampMode;
    Combine winner;  // the priority rule, written out
  };
  // tan 25° = 0.466: a combined friction above about 0.55 holds the box, below 0.4 lets it go.
  const Case cases[] = {
      {0.1f, Combine::Average, 0.6f, Combine::Average, Combine::Average},     // 0.35: slow
      {0.1f, Combine::Minimum, 0.9f, Combine::Minimum, Combine::Minimum},     // 0.1: fast
      {0.3f, Combine::Multiply, 0.9f, Combine::Multiply, Combine::Multiply},  // 0.27
      {0.1f, Combine::Maximum, 0.7f, Combine::Maximum, Combine::Maximum},     // 0.7: holds
      // The sides differ: Maximum over Multiply over Minimum over Average, from either side.
      {0.1f, Combine::Multiply, 0.8f, Combine::Maximum, Combine::Maximum},   // not 0.08
      {0.5f, Combine::Minimum, 0.6f, Combine::Multiply, Combine::Multiply},  // 0.3, not 0.5
      {0.9f, Combine::Average, 0.1f, Combine::Minimum, Combine::Minimum},    // 0.1, not 0.5
      {0.1f, Combine::Maximum, 0.8f, Combine::Average, Combine::Maximum},    // 0.8, not 0.45
      {0.8f, Combine::Minimum, 0.1f, Combine::Maximum, Combine::Maximum},    // 0.8, not 0.1
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("box ") + modeName(c.boxMode) + " " + std::to_string(c.box) +
                 ", ramp " + modeName(c.rampMode) + " " + std::to_string(c.ramp));
    ASSERT_EQ(host::combineMode(c.boxMode, c.rampMode), c.winner);
    ASSERT_EQ(host::combineMode(c.rampMode, c.boxMode), c.winner);
    const float mu = host::combine(c.box, c.ramp, c.winner);

    // Each case on its own ramp, far from the others.
    const glm::vec3 base(0.0f, 0.0f, 20.0f * static_cast<float>(row++));
    const glm::quat tilt = glm::angleAxis(slope, glm::vec3(0, 0, 1));
    host::BoxCollider& ramp = staticBox("Ramp", base, {30, 1, 4});
    ramp.object().setRotation(tilt);
    ramp.material = friction(c.ramp, c.rampMode);
    const glm::vec3 up = tilt * glm::vec3(0, 1, 0);
    host::Rigidbody& box = dynamicBox("Box", base + up * 1.001f);
    box.object().setRotation(tilt);
    box.object().component<host::BoxCollider>().material = friction(c.box, c.boxMode);

    steps(1);  // settle onto the ramp
    const glm::vec3 start = box.object().position();
    steps(kSteps);
    const float slid = glm::length(box.object().position() - start);
    const float accel = g * (std::sin(slope) - mu * std::cos(slope));
    if (accel <= 0) {
      EXPECT_LT(slid, 0.02f) << "combined friction " << mu << " should hold the box";
    } else {
      // Each step adds accel × dt to the speed before the box moves speed × dt, and the settling
      // step already gave it one step's speed: steps 2 … N + 1 of speed.
      const float dt = static_cast<float>(kStep);
      const float expected = accel * dt * dt * ((kSteps + 1) * (kSteps + 2) / 2 - 1);
      EXPECT_NEAR(slid, expected, 0.03f * expected + 0.005f) << "combined friction " << mu;
    }
  }
}

// Bounce combines on its own mode: a ball whose friction asks for Minimum but whose bounce asks
// for Maximum bounces as Maximum says.
TEST_F(MaterialsTest, BounceCombinesByItsOwnModeAndSetsTheReboundHeight) {
  constexpr float kDrop = 2.0f;  // m from the floor to the ball's bottom
  struct Case {
    float ball;
    Combine ballMode;
    float floor;
    Combine floorMode;
  };
  const Case cases[] = {
      {0.9f, Combine::Maximum, 0.0f, Combine::Average},  // 0.9, not 0.45
      {0.9f, Combine::Average, 0.0f, Combine::Average},  // 0.45
      {0.9f, Combine::Average, 0.3f, Combine::Minimum},  // 0.3
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ball ") + modeName(c.ballMode) + ", floor " + modeName(c.floorMode));
    const float e = host::combine(c.ball, c.floor, host::combineMode(c.ballMode, c.floorMode));
    const glm::vec3 base(20.0f * static_cast<float>(row++), 0.0f, 0.0f);
    host::BoxCollider& floor = staticBox("Floor", base, {4, 1, 4});
    floor.material.bounciness = c.floor;
    floor.material.bounceCombine = c.floorMode;
    host::Object ball = host::scene::create("Ball");
    ball.setPosition(base + glm::vec3(0, 0.5f + 0.5f + kDrop, 0));
    ball.addComponent<host::Rigidbody>();
    auto& sphere = ball.addComponent<host::SphereCollider>();
    sphere.material.bounciness = c.ball;
    sphere.material.bounceCombine = c.ballMode;
    sphere.material.frictionCombine = Combine::Minimum;

    // Fall, bounce once and find the top of the rebound.
    float peak = 0;
    bool bounced = false;
    for (int i = 0; i < 150; ++i) {
      steps(1);
      const float height = ball.position().y - 1.0f;
      const float vy = ball.component<host::Rigidbody>().velocity().y;
      if (!bounced && vy > 0) bounced = true;
      if (bounced) {
        peak = std::max(peak, height);
        if (vy < 0) break;
      }
    }
    // The rebound height goes with e², and the modes in each row differ by a factor of two or
    // more; contact losses keep Bullet's rebound a little under the ideal one.
    const float expected = e * e * kDrop;
    EXPECT_NEAR(peak, expected, 0.25f * expected + 0.05f) << "combined bounce " << e;
  }
}

}  // namespace
}  // namespace phystest
