// The physics world in its simplest use, and what it keeps for the renderer.
#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class WorldSmokeTest : public PhysicsTest {};

TEST_F(WorldSmokeTest, ADroppedBoxComesToRestOnTheFloor) {
  host::Object floor = host::scene::create("Floor");
  floor.addComponent<host::BoxCollider>().size = {20, 1, 20};
  host::Object box = host::scene::create("Box");
  box.setPosition({0, 3, 0});
  auto& body = box.addComponent<host::Rigidbody>();
  box.addComponent<host::BoxCollider>();
  steps(200);
  EXPECT_NEAR(box.position().y, 1.0f, 0.02f);  // floor top 0.5, box half height 0.5
  EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.01f);
}

TEST_F(WorldSmokeTest, AnInterpolatedBodyKeepsItsLastTwoPoses) {
  host::Object box = host::scene::create("Box");
  box.addComponent<host::Rigidbody>().interpolate = true;
  box.addComponent<host::BoxCollider>();
  host::Object plain = host::scene::create("Plain");
  plain.addComponent<host::Rigidbody>();
  steps(10);
  const float before = box.position().y;
  steps(1);
  const float after = box.position().y;
  std::vector<std::pair<host::Object, engine::PhysicsPose>> poses;
  world().interpolatedPoses(0.5f, poses);
  ASSERT_EQ(poses.size(), 1u);  // only the body that asked for it
  EXPECT_TRUE(poses[0].first == box);
  EXPECT_NEAR(poses[0].second.position.y, (before + after) / 2, 1e-5f);
}

}  // namespace
}  // namespace phystest
