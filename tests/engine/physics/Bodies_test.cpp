// Rigid bodies as game code drives them: falling and resting, one-step forces, frozen axes,
// gravity and drag, teleporting by writing the object's pose, and kinematic bodies.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class BodiesTest : public PhysicsTest {};

constexpr float kDt = 0.02f;  // s, the default physics step

// The scene's own gravity (5 m/s², not the default) pulls a 2 kg box onto a static floor.
TEST_F(BodiesTest, ADroppedBoxFallsWithTheScenesGravityAndRestsOnTheFloor) {
  loadScene("drop");
  expectVecNear(host::physics::gravity(), {0, -5, 0}, 0);
  host::Object box = host::scene::find("Box");
  ASSERT_TRUE(box);
  auto& body = box.component<host::Rigidbody>();
  EXPECT_FLOAT_EQ(body.mass, 2.0f);

  steps(10);
  EXPECT_NEAR(body.velocity().y, -5.0f * 10 * kDt, 1e-3f);
  EXPECT_LT(box.position().y, 3.0f - 0.09f);

  steps(140);
  EXPECT_NEAR(box.position().y, 1.0f, 0.02f);  // floor top 0.5, half the box 0.5
  EXPECT_NEAR(box.position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(box.position().z, 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.01f);
  EXPECT_LT(glm::degrees(glm::angle(box.rotation())), 0.5f);
  expectVecNear(body.position(), box.position(), 1e-5f);
}

// Crates stacked in a level, each turned a little: a stack that stands still is what resting
// contacts carried from step to step give; a world that loses them lets the stack creep apart.
TEST_F(BodiesTest, AStackOfTurnedBoxesStandsStill) {
  staticBox("Floor", {0, 0, 0}, {10, 1, 10});
  host::Rigidbody* top = nullptr;
  for (int i = 0; i < 8; ++i) {
    top = &dynamicBox("Crate", {0, 1.0f + static_cast<float>(i), 0});
    top->object().setRotation(glm::angleAxis(glm::radians(13.0f * i), glm::vec3(0, 1, 0)));
  }
  steps(250);
  const glm::vec3 at = top->object().position();
  EXPECT_LT(glm::length(glm::vec2(at.x, at.z)), 0.1f);
  EXPECT_NEAR(at.y, 8.0f, 0.05f);
  EXPECT_LT(glm::length(top->velocity()), 0.02f);
}

TEST_F(BodiesTest, AForceActsForOneStepOnlyAndForcesBeforeTheSameStepAddUp) {
  host::Rigidbody& body = dynamicBox("Box", {0, 5, 0}, glm::vec3(1.0f), 2.0f);
  body.useGravity = false;
  // Right after creation, before the body has stepped: a spawned object's first push.
  body.addForce({4, -6, 10});
  body.addForce({2, 0, 0});
  steps(1);
  const glm::vec3 afterPush = (glm::vec3(6, -6, 10) * kDt) / 2.0f;  // F × step ÷ mass
  expectVecNear(body.velocity(), afterPush, 1e-5f);
  steps(3);
  expectVecNear(body.velocity(), afterPush, 1e-5f);

  // Later pushes act the same way on a body already in the world.
  body.addForce({0, 100, 0});
  steps(1);
  expectVecNear(body.velocity(), afterPush + glm::vec3(0, 100 * kDt / 2.0f, 0), 1e-5f);
}

// Velocities and forces that are not finite never reach the body, and neither do two finite
// forces that would add up to an infinity: the body goes on as before, and the log names it.
TEST_F(BodiesTest, ANonFiniteVelocityOrForceNeverReachesTheBody) {
  host::Rigidbody& body = dynamicBox("Box", {0, 5, 0}, glm::vec3(1.0f), 2.0f);
  body.useGravity = false;
  body.angularDrag = 0.0f;
  body.setVelocity({1, 0, 0});
  body.setAngularVelocity({0, 0.5f, 0});
  steps(1);
  const float nan = std::nanf(""), inf = INFINITY;
  body.setVelocity({nan, 0, 0});
  body.setAngularVelocity({0, -inf, 0});
  body.addForce({0, inf, 0});
  body.addForce({3e38f, 0, 0});
  body.addForce({3e38f, 0, 0});  // the sum is an infinity
  body.addForce({2, 0, 0});      // a sound force after them still counts
  steps(1);
  const glm::vec3 pushed = glm::vec3(1, 0, 0) + glm::vec3(3e38f + 2, 0, 0) * kDt / 2.0f;
  expectVecNear(body.velocity(), pushed, pushed.x * 1e-6f);
  expectVecNear(body.angularVelocity(), {0, 0.5f, 0}, 1e-4f);
  const glm::vec3 at = body.object().position();
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
  EXPECT_EQ(logLinesContaining("\"Box\" Rigidbody.setVelocity: (nan, 0, 0) is not finite"), 1);
  EXPECT_EQ(logLinesContaining("\"Box\" Rigidbody.setAngularVelocity: (0, -inf, 0)"), 1);
  EXPECT_EQ(logLinesContaining("\"Box\" Rigidbody.addForce: (0, inf, 0) is not finite"), 1);
}

// A push on every axis, a velocity set outright and gravity, for ten steps: a frozen axis does
// not move at all, a free one clearly does.
TEST_F(BodiesTest, FrozenPositionAxesStayPutUnderForceAndGravity) {
  struct Case {
    const char* name;
    int constraints;
    bool freezePosition;
    glm::bvec3 frozen;
  };
  const Case cases[] = {
      {"none", host::kFreezeNone, false, {false, false, false}},
      {"y", host::kFreezePositionY, false, {false, true, false}},
      {"x and z", host::kFreezePositionX | host::kFreezePositionZ, false, {true, false, true}},
      {"freezePosition", host::kFreezeNone, true, {true, true, true}},
      {"rotation bits only", host::kFreezeRotation, false, {false, false, false}},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec3 start(10.0f * static_cast<float>(row++), 5, 0);
    host::Rigidbody& body = dynamicBox("Box", start);
    body.constraints = c.constraints;
    body.freezePosition = c.freezePosition;
    for (int i = 0; i < 10; ++i) {
      body.addForce({30, 5, -30});  // up less than gravity: y falls when it is free
      // A controller's way: the velocity set outright, every step, on every axis.
      if (i >= 5) body.setVelocity(body.velocity() + glm::vec3(1, 1, -1));
      steps(1);
    }
    const glm::vec3 moved = body.object().position() - start;
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(axis);
      if (c.frozen[axis])
        EXPECT_NEAR(moved[axis], 0.0f, 1e-5f);
      else
        EXPECT_GT(std::abs(moved[axis]), 0.05f);
    }
  }
}

// A box whose centre hangs 0.3 m past the edge of a ledge tips over it (turning about z) unless
// its rotation about z is frozen; freezing x alone does not stop it.
TEST_F(BodiesTest, FrozenRotationAxesStopABoxTippingOffALedge) {
  struct Case {
    const char* name;
    int constraints;
    bool freezeRotation;
    bool tips;
  };
  const Case cases[] = {
      {"free", host::kFreezeNone, false, true},
      {"freezeRotation", host::kFreezeNone, true, false},
      {"all rotation bits", host::kFreezeRotation, false, false},
      {"z bit", host::kFreezeRotationZ, false, false},
      {"x bit", host::kFreezeRotationX, false, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec3 base(0, 0, 10.0f * static_cast<float>(row++));
    staticBox("Ledge", base, {4, 1, 4});  // its edge at x = 2
    host::Rigidbody& body = dynamicBox("Box", base + glm::vec3(2.3f, 1.0f, 0));
    body.constraints = c.constraints;
    body.freezeRotation = c.freezeRotation;
    steps(50);
    const float turned = glm::degrees(glm::angle(body.object().rotation()));
    if (c.tips) {
      EXPECT_GT(turned, 20.0f);
    } else {
      EXPECT_LT(turned, 0.1f);
      EXPECT_NEAR(body.object().position().y, base.y + 1.0f, 0.02f);  // still on the ledge
    }
  }
}

TEST_F(BodiesTest, WithGravityOffAFallingBodyKeepsItsVelocity) {
  host::Rigidbody& body = dynamicBox("Box", {0, 50, 0});
  steps(10);
  const glm::vec3 falling = body.velocity();
  EXPECT_NEAR(falling.y, -9.81f * 10 * kDt, 1e-3f);
  body.useGravity = false;
  const glm::vec3 from = body.object().position();
  steps(20);
  expectVecNear(body.velocity(), falling, 1e-5f);
  expectVecNear(body.object().position(), from + falling * (20 * kDt), 1e-4f);
}

// A projectile is made and sent off in the same call, before the world has seen it.
TEST_F(BodiesTest, AVelocitySetRightAfterCreationIsKept) {
  host::Rigidbody& body = dynamicBox("Shot", {0, 5, 0}, glm::vec3(0.2f));
  body.useGravity = false;
  body.setVelocity({0, 0, 30});
  steps(1);
  expectVecNear(body.velocity(), {0, 0, 30}, 1e-4f);
  EXPECT_NEAR(body.object().position().z, 30 * kDt, 1e-4f);
}

// At small drags the share of speed lost in a second is about the drag.
TEST_F(BodiesTest, DragTakesItsShareOfTheSpeedEachSecond) {
  for (float drag : {0.0f, 0.05f, 0.1f}) {
    SCOPED_TRACE(drag);
    host::Rigidbody& body = dynamicBox("Box", {0, 5, 100 * drag});  // rows apart, moving along x
    body.useGravity = false;
    body.drag = drag;
    steps(1);
    body.setVelocity({10, 0, 0});
    steps(50);
    const float lost = 1.0f - glm::length(body.velocity()) / 10.0f;
    EXPECT_NEAR(lost, drag, 0.1f * drag + 1e-5f);
  }
}

TEST_F(BodiesTest, WritingTheObjectsPoseTeleportsTheBodyAndWakesIt) {
  host::Rigidbody& floating = dynamicBox("Floating", {0, 0, 0});
  floating.useGravity = false;
  steps(1);
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  floating.object().setPosition({5, 6, 7});
  floating.object().setRotation(turned);
  steps(1);
  expectVecNear(floating.object().position(), {5, 6, 7}, 1e-5f);
  expectVecNear(floating.position(), {5, 6, 7}, 1e-5f);
  EXPECT_LT(glm::degrees(glm::angle(glm::inverse(turned) * floating.object().rotation())), 0.01f);

  // A box left resting long enough to fall asleep falls again from where it is put.
  staticBox("Floor", {20, 0, 0}, {4, 1, 4});
  host::Rigidbody& resting = dynamicBox("Resting", {20, 1.0f, 0});
  steps(200);
  ASSERT_NEAR(resting.object().position().y, 1.0f, 0.02f);
  resting.object().setPosition({20, 5, 0});
  steps(10);
  EXPECT_LT(resting.object().position().y, 5.0f - 0.1f);
  EXPECT_LT(resting.velocity().y, -1.0f);
}

// Gravity and forces do not move a kinematic platform; boxes rest on it without pushing it down,
// and moving its object lifts what stands on it.
TEST_F(BodiesTest, AKinematicBodyMovesOnlyWithItsObject) {
  host::Rigidbody& platform = dynamicBox("Platform", {0, 0, 0}, {4, 1, 4}, 50.0f);
  platform.isKinematic = true;
  host::Rigidbody& box = dynamicBox("Box", {0, 2, 0});
  for (int i = 0; i < 100; ++i) {
    platform.addForce({0, -5000, 0});
    steps(1);
  }
  expectVecNear(platform.object().position(), {0, 0, 0}, 0);
  expectVecNear(platform.velocity(), {0, 0, 0}, 0);
  EXPECT_NEAR(box.object().position().y, 1.0f, 0.02f);

  for (int i = 1; i <= 25; ++i) {  // up 0.5 m in half a second
    platform.object().setPosition({0, 0.02f * static_cast<float>(i), 0});
    steps(1);
  }
  steps(25);
  expectVecNear(platform.object().position(), {0, 0.5f, 0}, 1e-6f);
  EXPECT_NEAR(box.object().position().y, 1.5f, 0.03f);
}

// A pellet of 5 cm radius flies 1.2 m a step: a 5 cm wall lies wholly between two of its
// positions, and only the swept motion stops it there, with a contact. A slow pellet (2 cm a
// step) rolls along the floor and stays on it.
TEST_F(BodiesTest, AFastSmallBodyIsStoppedByAThinWallAndASlowOneRests) {
  staticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
  host::Object wall = staticBox("Wall", {6.1f, 2, 0}, {0.05f, 4, 4}).object();
  wall.addComponent<ContactLog>();
  auto pellet = [&](const char* name, glm::vec3 at, glm::vec3 velocity, bool gravity) {
    host::Object object = host::scene::create(name);
    object.setPosition(at);
    auto& body = object.addComponent<host::Rigidbody>();
    body.mass = 0.05f;
    body.useGravity = gravity;
    object.addComponent<host::SphereCollider>().radius = 0.05f;
    body.setVelocity(velocity);
    return object;
  };
  host::Object fast = pellet("Fast", {0, 1, 0}, {60, 0, 0}, false);
  host::Object slow = pellet("Slow", {0, 0.06f, 5}, {1, 0, 0}, true);
  slow.addComponent<ContactLog>();
  steps(150);

  EXPECT_LT(fast.position().x, 6.1f);  // still on its side of the wall
  EXPECT_FALSE(reportsOf("Wall", "contact").empty());
  EXPECT_NEAR(slow.position().y, 0.05f, 0.01f);
  EXPECT_GT(slow.position().x, 0.3f);
  EXPECT_FALSE(reportsOf("Slow", "stay").empty());
}

// A volley: nine pellets a hand's breadth apart fly at a thin wall together, all ignoring one
// another, and every one still stops at the wall. Two more of the volley fly apart from it: one
// ignores a thin plate on its way and flies through it to the same wall, one meets a crate (a
// dynamic body, not one that sweeps) and stays on its near side. Sweeps skip the volley and turn
// ignored objects away before anything else, and cut back to the closest hit so far; none of it
// may hide the wall or the crate.
TEST_F(BodiesTest, PelletsOfAVolleyThatIgnoreEachOtherAndAPlateStillStopAtTheWall) {
  staticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
  host::Object wall = staticBox("Wall", {6.1f, 2, 0}, {0.05f, 4, 8}).object();
  wall.addComponent<ContactLog>();
  host::Collider& plate = staticBox("Plate", {3.0f, 1, 2}, {0.05f, 1, 1});
  host::Object crate = host::scene::create("Crate");
  crate.setPosition({4.5f, 0.5f, -2});
  crate.addComponent<host::Rigidbody>().mass = 5;
  crate.addComponent<host::BoxCollider>();
  std::vector<host::Object> pellets;
  auto pellet = [&](glm::vec3 at) {
    host::Object object = host::scene::create("P" + std::to_string(pellets.size()));
    object.setPosition(at);
    auto& body = object.addComponent<host::Rigidbody>();
    body.mass = 0.05f;
    body.useGravity = false;
    object.addComponent<host::SphereCollider>().radius = 0.05f;
    body.setVelocity({60, 0, 0});
    pellets.push_back(object);
    return object;
  };
  for (int y = 0; y < 3; ++y)
    for (int z = 0; z < 3; ++z) pellet({0, 0.9f + 0.12f * y, -0.12f + 0.12f * z});
  host::Object through = pellet({0, 1, 2});
  host::Object low = pellet({0, 0.5f, -2});
  for (std::size_t a = 0; a < pellets.size(); ++a)
    for (std::size_t b = a + 1; b < pellets.size(); ++b)
      host::physics::ignoreCollision(pellets[a].component<host::SphereCollider>(),
                                     pellets[b].component<host::SphereCollider>());
  host::physics::ignoreCollision(through.component<host::SphereCollider>(), plate);
  steps(20);

  for (const host::Object& p : pellets) {
    if (p == low) continue;
    SCOPED_TRACE(p.name());
    EXPECT_LT(p.position().x, 6.1f);
    EXPECT_GT(p.position().x, 5.0f);  // at the wall: not held back by each other or the plate
  }
  EXPECT_FALSE(reportsOf("Wall", "contact").empty());
  EXPECT_LT(low.position().x, crate.position().x - 0.4f);
}

}  // namespace
}  // namespace phystest
