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

// Between steps the world rays see changes only where objects leave it: a ray cast right after
// a wall is removed passes where it stood, and one through a body that lost its collider meets
// the body's other one.
TEST_F(RaycastTest, RaysBetweenStepsMissWhatWasJustRemoved) {
  staticBox("Wall", {0, 0, 5}, {4, 4, 0.2f});
  host::BoxCollider& back = staticBox("Back", {0, 0, 9}, {4, 4, 0.2f});
  host::Object cart = host::scene::create("Cart");
  cart.setPosition({10, 0, 0});
  cart.addComponent<host::Rigidbody>().isKinematic = true;
  host::Object front = host::scene::create("Front", cart);
  front.setLocalPosition({0, 0, 3});
  front.addComponent<host::BoxCollider>();
  host::Object rear = host::scene::create("Rear", cart);
  rear.setLocalPosition({0, 0, 6});
  rear.addComponent<host::BoxCollider>();
  steps(1);

  host::RaycastHit hit;
  ASSERT_TRUE(host::physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.object.name(), "Wall");
  ASSERT_TRUE(host::physics::raycast({10, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.object.name(), "Front");

  host::scene::removeNow(front);
  ASSERT_TRUE(host::physics::raycast({10, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.object.name(), "Rear");
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  host::scene::removeNow(host::scene::find("Wall"));
  ASSERT_TRUE(host::physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.object.name(), "Back");
  host::scene::removeNow(back.object());
  EXPECT_FALSE(host::physics::raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
}

// After a step the tree of boxes rays use brings up to date only the bodies the step moved (the
// step's sweeps have just done the rest), and a fast pellet's sweeps during the step use it too.
// Rays after each step still find a box sliding along them, a rising one and a kinematic box game
// code moves, each where it now is, while a fast pellet sweeps past behind them.
TEST_F(RaycastTest, RaysAfterEachStepHitMovingBodiesWhereTheyAreNow) {
  staticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
  auto box = [&](const char* name, glm::vec3 at, glm::vec3 velocity, bool kinematic) {
    host::Object object = host::scene::create(name);
    object.setPosition(at);
    auto& body = object.addComponent<host::Rigidbody>();
    body.useGravity = false;
    body.isKinematic = kinematic;
    object.addComponent<host::BoxCollider>();
    if (!kinematic) body.setVelocity(velocity);
    return object;
  };
  host::Object moving[] = {box("Slide", {-4, 2, 0}, {0, 0, 2}, false),
                           box("Rise", {0, 1, 0}, {0, 1.5f, 0}, false),
                           box("Moved", {4, 2, 0}, {}, true)};
  host::Object pellet = host::scene::create("Pellet");
  pellet.setPosition({-10, 2.5f, -2});
  auto& fast = pellet.addComponent<host::Rigidbody>();
  fast.useGravity = false;
  pellet.addComponent<host::SphereCollider>().radius = 0.05f;
  fast.setVelocity({40, 0, 0});
  for (int step = 0; step < 30; ++step) {
    moving[2].setPosition(moving[2].position() + glm::vec3(0, 0, 0.04f));
    steps(1);
    for (const host::Object& object : moving) {
      SCOPED_TRACE(object.name() + " after step " + std::to_string(step));
      const glm::vec3 at = object.position();
      host::RaycastHit hit;
      ASSERT_TRUE(host::physics::raycast(at - glm::vec3(0, 0, 3), {0, 0, 1}, 10, hit));
      EXPECT_EQ(hit.object.name(), object.name());
      EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    }
  }
  EXPECT_GT(pellet.position().x, 10.0f);  // it flew past them all
}

// Rays every way through a crowd of kinematic bodies whose capsules sit above their objects (each
// body a compound), turned about every axis, overlapping, some moved since they joined: each ray
// hits the capsule a search over all of them finds first. The search walks each capsule as the
// points within its radius of its segment, apart from the world's shapes and bounds.
TEST_F(RaycastTest, RaysThroughACrowdOfOffsetCapsulesHitWhatASearchOverEveryCapsuleFinds) {
  struct Capsule {
    host::Object object;
    glm::vec3 a, b;  // the segment's ends
    float radius;
  };
  std::vector<Capsule> capsules;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> spot(-3, 3), angle(-3.2f, 3.2f), unit(0, 1);
  auto place = [&](int i) {
    host::Object object = host::scene::create("C" + std::to_string(i));
    object.setPosition({spot(random), spot(random) * 0.3f, spot(random)});
    // Most stand upright and turn about y, as walkers do; every third leans.
    const glm::quat yaw = glm::angleAxis(angle(random), glm::vec3(0, 1, 0));
    const glm::quat lean =
        i % 3 ? glm::quat(1, 0, 0, 0)
              : glm::angleAxis(angle(random) * 0.3f, glm::normalize(glm::vec3(1, 0, unit(random))));
    object.setRotation(lean * yaw);
    auto& body = object.addComponent<host::Rigidbody>();
    body.isKinematic = true;
    auto& shape = object.addComponent<host::CapsuleCollider>();
    shape.radius = 0.3f + 0.2f * unit(random);
    shape.height = 1.2f + unit(random);
    shape.center = {0.1f * spot(random), shape.height * 0.5f, 0.0f};
    capsules.push_back({object, {}, {}, shape.radius});
  };
  for (int i = 0; i < 40; ++i) place(i);
  steps(2);
  for (int i = 0; i < 40; i += 4)  // moved and turned since the last step
    capsules[i].object.setPosition(capsules[i].object.position() + glm::vec3(0.4f, 0, -0.3f));
  steps(1);
  for (Capsule& c : capsules) {
    const auto* shape = c.object.findComponent<host::CapsuleCollider>();
    const float half = shape->height * 0.5f - shape->radius;
    const glm::vec3 at = c.object.position();
    const glm::quat turn = c.object.rotation();
    c.a = at + turn * (shape->center - glm::vec3(0, half, 0));
    c.b = at + turn * (shape->center + glm::vec3(0, half, 0));
  }

  auto distanceToSegment = [](glm::vec3 p, const Capsule& c) {
    const glm::vec3 ab = c.b - c.a;
    const float s = glm::clamp(glm::dot(p - c.a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::distance(p, c.a + ab * s);
  };
  // The distance from a point moving along the ray to a segment is convex in t: its least is
  // found by narrowing, and the entry then lies between the start and that least.
  // `close`: some capsule is only grazed, or starts or ends the ray to within rounding.
  auto expected = [&](glm::vec3 o, glm::vec3 d, float length, float& best,
                      bool& close) -> const Capsule* {
    const Capsule* found = nullptr;
    best = length;
    close = false;
    for (const Capsule& c : capsules) {
      auto gap = [&](float t) { return distanceToSegment(o + d * t, c) - c.radius; };
      close |= std::abs(gap(0)) < 1e-3f;
      if (gap(0) <= 0) continue;  // a ray from inside does not hit it
      float low = 0, high = length;
      for (int i = 0; i < 60; ++i) {
        const float m1 = low + (high - low) / 3, m2 = high - (high - low) / 3;
        (gap(m1) < gap(m2) ? high : low) = gap(m1) < gap(m2) ? m2 : m1;
      }
      close |= std::abs(gap(low)) < 1e-3f;
      if (gap(low) > 0) continue;
      float out = 0, in = low;
      for (int i = 0; i < 60; ++i) {
        const float m = (out + in) * 0.5f;
        (gap(m) > 0 ? out : in) = m;
      }
      close |= std::abs(in - length) < 1e-3f;
      if (in <= best) best = in, found = &c;
    }
    return found;
  };
  std::uniform_real_distribution<float> around(-8, 8), inside(-3, 3), reach(1, 15);
  int hits = 0;
  for (int i = 0; i < 600; ++i) {
    // Half start in the crowd (some inside a capsule), the rest outside aiming into it; every
    // fourth runs flat, as a walker's aim does.
    const bool within = i % 2 == 0;
    const glm::vec3 origin = within ? glm::vec3(inside(random), 0.3f + unit(random), inside(random))
                                    : glm::vec3(around(random), around(random), around(random));
    glm::vec3 direction = glm::vec3(inside(random), unit(random) * 2, inside(random)) - origin;
    if (i % 4 == 1) direction.y = 0;
    if (glm::length(direction) < 1e-3f) continue;
    direction = glm::normalize(direction);
    const float length = reach(random);
    SCOPED_TRACE(i);
    float distance = 0;
    bool close = false;
    const Capsule* want = expected(origin, direction, length, distance, close);
    host::RaycastHit hit;
    const bool got = host::physics::raycast(origin, direction, length, hit);
    if (close && got != (want != nullptr)) continue;  // may go either way
    ASSERT_EQ(got, want != nullptr);
    if (!want) continue;
    ++hits;
    if (hit.object != want->object) {
      // Two capsules entered at the same distance: either is right.
      EXPECT_NEAR(hit.distance, distance, 1e-3f)
          << hit.object.name() << " for " << want->object.name();
      continue;
    }
    EXPECT_NEAR(hit.distance, distance, 1e-3f);
    EXPECT_LT(std::abs(distanceToSegment(hit.point, *want) - want->radius), 2e-3f);
  }
  EXPECT_GT(hits, 200);  // the rays did go through the crowd
}

}  // namespace
}  // namespace phystest
