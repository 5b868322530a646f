// Objects: handles that go to none on removal, removal timing, hierarchy, scene loads, and the
// transform conventions (y up, z forward, positive pitch looks down, positive yaw turns right).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/ObjectTable.h"
#include "host/Errors.h"

#include "CoreTestSupport.h"

namespace coretest {
namespace {

class ObjectsTest : public EngineTest {};

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST_F(ObjectsTest, ARemovedObjectsHandleIsNoneAndUsingItThrows) {
  host::Object object = host::scene::create("Crate");
  host::Ref<Recorder> ref(object.addComponent<Recorder>());
  const host::Object copyOfHandle = object;
  EXPECT_TRUE(object.alive());
  EXPECT_FALSE(object == nullptr);
  EXPECT_EQ(object.tag(), "Untagged");

  host::scene::removeNow(object);
  EXPECT_TRUE(copyOfHandle == nullptr);
  EXPECT_TRUE(copyOfHandle == host::Object{});
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_THROW(copyOfHandle.name(), host::MissingReference);
  EXPECT_THROW(ref->label, host::MissingReference);

  // The slot is reused, but the old handle stays none.
  host::Object next = host::scene::create("Next");
  EXPECT_EQ(next.index(), copyOfHandle.index());
  EXPECT_FALSE(next == copyOfHandle);
  EXPECT_TRUE(copyOfHandle == nullptr);
}

TEST_F(ObjectsTest, RemovalAtTheEndOfTheFrameOrAfterGameSecondsTakesChildrenAlong) {
  host::Object parent = host::scene::create("Parent");
  host::Object child = host::scene::create("Child", parent);
  host::Object grandchild = host::scene::create("Grandchild", child);
  host::scene::remove(parent);
  EXPECT_TRUE(parent.alive());  // until the end of the frame
  frames(1);
  EXPECT_FALSE(parent.alive());
  EXPECT_FALSE(child.alive());
  EXPECT_FALSE(grandchild.alive());

  // 0.5 game seconds at time scale 0.5 is 1 real second: 120 frames of 1/120 s.
  host::Object delayed = host::scene::create("Delayed");
  host::time::setTimeScale(0.5f);
  frames(1);
  host::scene::remove(delayed, 0.5f);
  frames(119);
  EXPECT_TRUE(delayed.alive());
  frames(1);
  EXPECT_FALSE(delayed.alive());
}

TEST_F(ObjectsTest, AKeptObjectSurvivesASceneLoadAndTheRestDoesNot) {
  ASSERT_TRUE(engine().loadScene("keep"));
  host::Object keeper = host::scene::find("Keeper");
  host::Object plain = host::scene::find("Plain");
  host::scene::keepAcrossLoads(keeper.findChild("KeeperChild"));  // keeps the whole tree
  host::scene::load("second");
  frames(1);
  EXPECT_TRUE(keeper.alive());
  EXPECT_TRUE(keeper.findChild("KeeperChild"));
  EXPECT_FALSE(plain.alive());
  EXPECT_TRUE(host::scene::find("Second"));
  events().clear();
  frames(1);
  // The kept recorder goes on running without a second creation.
  EXPECT_EQ(events(), (std::vector<std::string>{"second:first", "keeper:frame", "second:frame"}));
}

TEST_F(ObjectsTest, FindSeesOnlyActiveSceneObjects) {
  host::Object parent = host::scene::create("Parent");
  host::Object child = host::scene::create("Player", parent);
  child.setTag("Player");
  EXPECT_TRUE(host::scene::find("Player") == child);
  EXPECT_TRUE(host::scene::findWithTag("Player") == child);
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(host::scene::find("Player"));
  EXPECT_FALSE(host::scene::findWithTag("Player"));
}

TEST_F(ObjectsTest, TransformsFollowTheFrameOfReference) {
  host::Object object = host::scene::create("O");
  struct Case {
    glm::vec3 euler;
    glm::vec3 forward, right, up;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // positive yaw turns right
      {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  // positive pitch looks down
      {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // roll about the forward axis
      {{30, 90, 0}, {0.866f, -0.5f, 0}, {0, 0, -1}, {0.5f, 0.866f, 0}},  // pitch, then yaw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
    object.setEulerAngles(c.euler);
    expectNear(object.forward(), c.forward);
    expectNear(object.right(), c.right);
    expectNear(object.up(), c.up);
    expectNear(object.eulerAngles(), c.euler);
  }
  object.setEulerAngles({-10, -20, 0});
  expectNear(object.eulerAngles(), {350, 340, 0});  // angles read back in [0, 360)

  object.setEulerAngles({0, 0, 0});
  object.setPosition({1, 0, 0});
  object.lookAt({1, 0, -5});
  expectNear(object.forward(), {0, 0, -1});
  expectNear(object.up(), {0, 1, 0});
  object.translate({0, 0, 2});  // along its own forward
  expectNear(object.position(), {1, 0, -2});
  object.translate({0, 0, 2}, host::Space::World);
  expectNear(object.position(), {1, 0, 0});
}

// The yaw-only forms a walking agent turns with give every bit the general ones give: the agents'
// rays and paths depend on them.
TEST(YawOnly, MatchesTheGeneralAnglesBitForBit) {
  auto bits = [](glm::quat q) {
    std::uint32_t out[4];
    std::memcpy(out, &q, sizeof out);
    return std::vector<std::uint32_t>(out, out + 4);
  };
  const float yaws[] = {0.0f,   -0.0f,  1e-7f,   -1e-7f, 0.3f,    45.0f,  89.999f, 90.0f,
                        179.9f, 180.0f, -180.0f, 270.5f, 359.99f, 360.0f, -721.3f, 12345.6f};
  for (const float yaw : yaws) {
    SCOPED_TRACE(yaw);
    const glm::quat general = engine::quatFromEuler({0.0f, yaw, 0.0f});
    EXPECT_EQ(bits(engine::quatFromYaw(yaw)), bits(general));
    const float back = engine::eulerFromQuat(general).y;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(engine::yawFromQuat(general)),
              std::bit_cast<std::uint32_t>(back));
  }
  // Any rotation, looking straight up and down included, reads back the same yaw.
  const glm::vec3 angles[] = {{30, 90, 10}, {90, 20, 0}, {270, 200, 45}, {-45, 33, 170}};
  for (const glm::vec3& euler : angles) {
    const glm::quat q = engine::quatFromEuler(euler);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(engine::yawFromQuat(q)),
              std::bit_cast<std::uint32_t>(engine::eulerFromQuat(q).y));
  }
}

TEST_F(ObjectsTest, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPose) {
  host::Object parent = host::scene::create("Parent");
  parent.setPosition({10, 0, 0});
  parent.setEulerAngles({0, 90, 0});
  parent.setLocalScale({2, 2, 2});
  host::Object child = host::scene::create("Child", parent);
  child.setLocalPosition({0, 0, 1});
  expectNear(child.position(), {12, 0, 0});  // one unit ahead, scaled by 2, turned to +x
  expectNear(child.forward(), {1, 0, 0});
  expectNear(parent.inverseTransformPoint(child.position()), {0, 0, 1});

  child.setParent({});
  expectNear(child.position(), {12, 0, 0});
  expectNear(child.forward(), {1, 0, 0});
  child.setParent(parent, false);  // keeps the local pose instead
  expectNear(child.localPosition(), {12, 0, 0});
  EXPECT_THROW(parent.setParent(child), std::invalid_argument);
  EXPECT_EQ(parent.childCount(), 1);
  EXPECT_THROW(parent.child(1), std::out_of_range);
}

// A NaN or an infinity that game code computes never reaches a transform: every setter refuses
// it, keeps the old pose and logs once a second for that object and setter, so a look that has
// gone wrong says so instead of silently taking the view and all its children with it.
TEST_F(ObjectsTest, ANonFiniteTransformIsRefusedAndTheOldPoseKept) {
  host::Object body = host::scene::create("Body");
  host::Object view = host::scene::create("View", body);
  body.setPosition({1, 2, 3});
  body.setEulerAngles({0, 90, 0});
  view.setLocalPosition({0, 0.8f, 0});
  view.setLocalEulerAngles({10, 0, 0});
  view.setLocalScale({1, 2, 1});
  const glm::mat4 bodyPose = engine().objects().worldMatrix(body.index());
  const glm::mat4 viewPose = engine().objects().worldMatrix(view.index());

  const float nan = std::nanf(""), inf = INFINITY;
  const glm::quat badQuat(nan, 0, 0, 0);
  struct Case {
    const char* line;  // what the log says
    std::function<void()> set;
  };
  const Case cases[] = {
      {"\"View\" setPosition: (nan, 0, 0) is not finite; the old value is kept",
       [&] {
         view.setPosition({nan, 0, 0});
       }},
      {"\"View\" setLocalPosition: (0, inf, 0) is not finite",
       [&] {
         view.setLocalPosition({0, inf, 0});
       }},
      {"\"View\" setRotation: rotation (nan, 0, 0, 0) is not finite",
       [&] { view.setRotation(badQuat); }},
      {"\"View\" setLocalRotation: rotation (nan, 0, 0, 0)",
       [&] { view.setLocalRotation(badQuat); }},
      {"\"View\" setEulerAngles: (0, -inf, 0)",
       [&] {
         view.setEulerAngles({0, -inf, 0});
       }},
      {"\"View\" setLocalEulerAngles: (nan, 0, 0)",
       [&] {
         view.setLocalEulerAngles({nan, 0, 0});
       }},
      {"\"View\" setLocalScale: (1, nan, 1)",
       [&] {
         view.setLocalScale({1, nan, 1});
       }},
      // Those built on the setters above refuse through them.
      {"\"Body\" setPosition: (inf, 2, 3)",
       [&] {
         body.translate({inf, 0, 0}, host::Space::World);
       }},
      {"\"Body\" setLocalRotation: rotation (nan, nan, nan, nan)",
       [&] {
         body.rotate({nan, 0, 0});
       }},
      {"\"Body\" setRotation: rotation (nan, nan, nan, nan)",
       [&] {
         body.lookAt({nan, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (int i = 0; i < 3; ++i) c.set();  // three tries in one frame: one line
    EXPECT_EQ(logLinesContaining(c.line), 1);
    EXPECT_EQ(engine().objects().worldMatrix(body.index()), bodyPose);
    EXPECT_EQ(engine().objects().worldMatrix(view.index()), viewPose);
  }
  frames(121);  // a second of real time
  view.setPosition({nan, 0, 0});
  EXPECT_EQ(logLinesContaining("\"View\" setPosition: (nan, 0, 0) is not finite; the old value is "
                               "kept (and 2 more times since the last report)"),
            1);

  // A copy asked for at a point that is not one stays where its original stands.
  host::Object copy = host::scene::instantiate(body, {nan, nan, nan}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(logLinesContaining("\"Body\" instantiate: (nan, nan, nan) is not finite"), 1);
}

}  // namespace
}  // namespace coretest
