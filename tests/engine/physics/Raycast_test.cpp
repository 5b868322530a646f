// Ray casts as weapons and line-of-sight checks use them: the nearest solid collider along the
// ray within its length, with the point, normal and distance, and the collider actually hit when
// a body is made of several.
#include <limits>
#include <optional>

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

}  // namespace
}  // namespace phystest
