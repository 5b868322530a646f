// Ray casts as weapons and line-of-sight checks use them: the nearest solid collider along the
// ray within its length, with the point, normal and distance, and the collider actually hit when
// a body is made of several.
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class RaycastTest : public PhysicsTest {};

constexpr float kEndless = std::numeric_limits<float>::infinity();

// A trigger, a disabled collider and an inactive object stand in front of the near wall, the far
// wall stands behind it: along +z the near wall's face at z = 4.9 is what a ray hits.
TEST_F(RaycastTest, TheNearestSolidColliderIsHitWithinTheRaysLength) {
  host::BoxCollider& near = staticBox("Near", {0, 0, 5}, {2, 2, 0.2f});
  staticBox("Far", {0, 0, 10}, {2, 2, 0.2f});
  staticBox("Sensor", {0, 0, 2}, {2, 2, 0.2f}).isTrigger = true;
  host::BoxCollider& off = staticBox("Off", {0, 0, 3}, {2, 2, 0.2f});
  host::BoxCollider& hidden = staticBox("Hidden", {0, 0, 3.5f}, {2, 2, 0.2f});
  steps(1);

  // Both stand in the way while they take part.
  host::RaycastHit hit;
  ASSERT_TRUE(host::physics::raycast({0, 0, 0}, {0, 0, 1}, kEndless, hit));
  EXPECT_EQ(hit.object.name(), "Off");
  off.setEnabled(false);
  steps(1);
  ASSERT_TRUE(host::physics::raycast({0, 0, 0}, {0, 0, 1}, kEndless, hit));
  EXPECT_EQ(hit.object.name(), "Hidden");
  hidden.object().setActive(false);
  steps(1);

  struct Case {
    const char* name;
    glm::vec3 origin, direction;
    float length;
    std::optional<std::string> object;  // none: no hit
    glm::vec3 point{0.0f}, normal{0.0f};
    float distance = 0;
  };
  const Case cases[] = {
      {"endless", {0, 0, 0}, {0, 0, 1}, kEndless, "Near", {0, 0, 4.9f}, {0, 0, -1}, 4.9f},
      {"long direction", {0, 0, 0}, {0, 0, 3}, 100, "Near", {0, 0, 4.9f}, {0, 0, -1}, 4.9f},
      {"just long enough", {0, 0, 0}, {0, 0, 1}, 4.95f, "Near", {0, 0, 4.9f}, {0, 0, -1}, 4.9f},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4.8f, std::nullopt},
      {"from behind", {0.5f, 0, 20}, {0, 0, -1}, 100, "Far", {0.5f, 0, 10.1f}, {0, 0, 1}, 9.9f},
      {"down onto the top", {0.3f, 5, 5}, {0, -1, 0}, 100, "Near", {0.3f, 1, 5}, {0, 1, 0}, 4},
      {"slanted",
       {0, 0, 0},
       {0, 0.1f, 1},
       100,
       "Near",
       {0, 0.49f, 4.9f},
       {0, 0, -1},
       4.9f * std::sqrt(1.01f)},
      {"away from everything", {0, 0, 0}, {0, 0, -1}, kEndless, std::nullopt},
      {"no direction", {0, 0, 0}, {0, 0, 0}, kEndless, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::RaycastHit result;
    result.distance = -7;  // a miss leaves the hit alone
    const bool hitSomething = host::physics::raycast(c.origin, c.direction, c.length, result);
    ASSERT_EQ(hitSomething, c.object.has_value());
    if (!c.object) {
      EXPECT_EQ(result.distance, -7);
      EXPECT_FALSE(result.collider);
      continue;
    }
    EXPECT_EQ(result.object.name(), *c.object);
    if (*c.object == "Near") {
      EXPECT_TRUE(result.collider == host::Ref<host::Collider>(near));
    }
    EXPECT_FALSE(result.body);  // static walls
    expectVecNear(result.point, c.point, 2e-3f);
    expectVecNear(result.normal, c.normal, 1e-3f);
    EXPECT_NEAR(result.distance, c.distance, 2e-3f);
  }
}

// A cart body with a box of its own and two children (a box and a ball): a ray reports the one
// collider it hit, that collider's object, and the cart's body — also after the cart turns.
TEST_F(RaycastTest, CollidersMadeBeforeTheFirstStepAreHitAtOnce) {
  // The first physics step's probes (a controller feeling for the ground) must see the level.
  staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  host::RaycastHit hit;
  ASSERT_TRUE(host::physics::raycast({0, 1, 0}, {0, -1, 0}, 5, hit));
  EXPECT_EQ(hit.object.name(), "Floor");
  EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
}

TEST_F(RaycastTest, AHitOnABodysChildColliderReportsThatCollider) {
  host::Object cart = host::scene::create("Cart");
  auto& body = cart.addComponent<host::Rigidbody>();
  body.useGravity = false;
  auto& own = cart.addComponent<host::BoxCollider>();
  host::Object left = host::scene::create("Left", cart);
  left.setLocalPosition({-3, 0, 0});
  auto& leftBox = left.addComponent<host::BoxCollider>();
  host::Object right = host::scene::create("Right", cart);
  right.setLocalPosition({3, 0, 0});
  auto& rightBall = right.addComponent<host::SphereCollider>();
  steps(1);

  const struct {
    host::Object object;
    host::Collider* collider;
  } parts[] = {{cart, &own}, {left, &leftBox}, {right, &rightBall}};
  for (int turn = 0; turn < 2; ++turn) {
    for (const auto& part : parts) {
      SCOPED_TRACE(part.object.name() + (turn ? " turned" : ""));
      const glm::vec3 at = part.object.position();
      host::RaycastHit hit;
      ASSERT_TRUE(host::physics::raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}, 20, hit));
      EXPECT_TRUE(hit.object == part.object);
      EXPECT_TRUE(hit.collider == host::Ref<host::Collider>(part.collider));
      EXPECT_TRUE(hit.body == host::Ref<host::Rigidbody>(body));
      expectVecNear(hit.point, at + glm::vec3(0, 0.5f, 0), 2e-3f);
    }
    // A quarter turn puts the children on the z axis.
    cart.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    steps(1);
    ASSERT_NEAR(std::abs(left.position().z), 3.0f, 1e-4f);
  }
}

// A ray stops at the first thing it meets, also where a farther shape's bounds come first along
// it: the ball's box is entered before the post's, but the ray passes the ball's curve and hits
// the post inside that box; from the far side the post is behind the ball.
TEST_F(RaycastTest, TheNearestShapeWinsWhereBoundsOverlapAlongTheRay) {
  host::Object ball = host::scene::create("Ball");
  ball.setPosition({0, 0, 10});
  ball.addComponent<host::SphereCollider>().radius = 3;
  staticBox("Post", {2.5f, 2.5f, 8.5f}, glm::vec3(1));
  host::Object pole = host::scene::create("Pole");
  pole.setPosition({-2, 0, 4});
  auto& poleBody = pole.addComponent<host::Rigidbody>();
  poleBody.isKinematic = true;
  auto& poleShape = pole.addComponent<host::CapsuleCollider>();
  poleShape.radius = 0.5f;
  poleShape.height = 4;
  steps(1);

  const struct {
    const char* name;
    glm::vec3 origin, direction;
    const char* object;  // nullptr: no hit
    float distance;
  } cases[] = {
      {"past the ball's curve onto the post", {2.5f, 2.5f, 0}, {0, 0, 1}, "Post", 8},
      {"the post from behind", {2.5f, 2.5f, 20}, {0, 0, -1}, "Post", 11},
      {"straight at the ball", {0, 0, 0}, {0, 0, 1}, "Ball", 7},
      {"the pole before the ball", {-2, 0, 0}, {0, 0, 1}, "Pole", 3.5f},
      {"the ball before the pole", {-2, 0, 20}, {0, 0, -1}, "Ball", 10 - std::sqrt(5.0f)},
      {"through the ball's box only", {-2.9f, -2.9f, 0}, {0, 0, 1}, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::RaycastHit hit;
    ASSERT_EQ(host::physics::raycast(c.origin, c.direction, 100, hit), c.object != nullptr);
    if (!c.object) continue;
    EXPECT_EQ(hit.object.name(), c.object);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
  }
}

// Rays every way through a stack of boxes, some static, some on kinematic bodies, some just
// made: each hits the box a plain search over all of them finds first, at the same distance.
TEST_F(RaycastTest, RaysThroughAStackHitWhatASearchOverEveryBoxFinds) {
  struct Box {
    glm::vec3 low, high;
    std::string name;
  };
  std::vector<Box> boxes;
  auto place = [&](int i, glm::vec3 centre, bool onBody) {
    const std::string name = "B" + std::to_string(i);
    host::Object object = host::scene::create(name);
    object.setPosition(centre);
    if (onBody) {
      auto& body = object.addComponent<host::Rigidbody>();
      body.isKinematic = true;
    }
    object.addComponent<host::BoxCollider>().size = glm::vec3(1);
    boxes.push_back({centre - 0.5f, centre + 0.5f, name});
  };
  int n = 0;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      for (int z = 0; z < 4; ++z, ++n) place(n, glm::vec3(x, y, z) * 1.5f, n % 3 == 0);
  steps(20);  // long enough for resting boxes to settle in the broadphase
  for (int i = 0; i < 8; ++i, ++n) place(n, {-3.0f, 1.5f * i, -3.0f + i}, i % 2 == 0);
  steps(1);  // bodies join the world in a step

  // The first box the ray enters from outside within `length`, and where.
  auto expected = [&](glm::vec3 o, glm::vec3 d, float length, float& best) -> const Box* {
    const Box* found = nullptr;
    best = length;
    for (const Box& b : boxes) {
      float enter = -1e30f, leave = 1e30f;
      for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-9f) {
          if (o[a] < b.low[a] || o[a] > b.high[a]) enter = 1e30f;
          continue;
        }
        float t0 = (b.low[a] - o[a]) / d[a], t1 = (b.high[a] - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
      }
      if (enter <= leave && enter >= 0 && enter <= best) best = enter, found = &b;
    }
    return found;
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<float> around(-6, 12), inside(-3.5f, 5), reach(1, 25);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    // Most rays aim at a point in or near the stack; every fourth goes along an axis.
    const glm::vec3 origin(around(random), around(random), around(random));
    glm::vec3 direction = glm::vec3(inside(random), inside(random), inside(random)) - origin;
    if (i % 4 == 0) direction = glm::vec3(0, 0, 0), direction[i % 3] = i % 8 ? 1 : -1;
    if (glm::length(direction) < 1e-3f) continue;
    direction = glm::normalize(direction);
    const float length = reach(random);
    SCOPED_TRACE(i);
    float distance = 0;
    const Box* want = expected(origin, direction, length, distance);
    host::RaycastHit hit;
    ASSERT_EQ(host::physics::raycast(origin, direction, length, hit), want != nullptr);
    if (!want) continue;
    ++hits;
    EXPECT_EQ(hit.object.name(), want->name);
    EXPECT_NEAR(hit.distance, distance, 1e-3f);
  }
  EXPECT_GT(hits, 100);  // the rays did go through the stack
}

}  // namespace
}  // namespace phystest
