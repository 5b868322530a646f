// The physics world in its simplest use: a box falls onto a floor and stays there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "host/Physics.h"
#include "host/Scene.h"

namespace {

TEST(WorldSmokeTest, ADroppedBoxComesToRestOnTheFloor) {
  engine::registerPhysicsKinds(host::registry());
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tarnquil-physics-smoke-" + std::to_string(::getpid()));
  engine::EngineOptions options;
  options.assets = std::filesystem::path(TARNQUIL_FIXTURES) / "physics";
  options.storeFile = folder / "settings.db";
  {
    engine::Engine engine(options);
    engine.adoptService(std::make_unique<engine::PhysicsWorld>(engine));
    host::Object floor = host::scene::create("Floor");
    floor.addComponent<host::BoxCollider>().size = {20, 1, 20};
    host::Object box = host::scene::create("Box");
    box.setPosition({0, 3, 0});
    auto& body = box.addComponent<host::Rigidbody>();
    box.addComponent<host::BoxCollider>();
    for (int i = 0; i < 200; ++i) engine.runFrame(0.02);
    EXPECT_NEAR(box.position().y, 1.0f, 0.02f);  // floor top 0.5, box half height 0.5
    EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.01f);
  }
  std::filesystem::remove_all(folder);
}

TEST(WorldSmokeTest, AnInterpolatedBodyKeepsItsLastTwoPoses) {
  engine::registerPhysicsKinds(host::registry());
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tarnquil-physics-interp-" + std::to_string(::getpid()));
  engine::EngineOptions options;
  options.assets = std::filesystem::path(TARNQUIL_FIXTURES) / "physics";
  options.storeFile = folder / "settings.db";
  {
    engine::Engine engine(options);
    auto world = std::make_unique<engine::PhysicsWorld>(engine);
    engine::PhysicsWorld& physics = *world;
    engine.adoptService(std::move(world));
    host::Object box = host::scene::create("Box");
    box.addComponent<host::Rigidbody>().interpolate = true;
    box.addComponent<host::BoxCollider>();
    host::Object plain = host::scene::create("Plain");
    plain.addComponent<host::Rigidbody>();
    for (int i = 0; i < 10; ++i) engine.runFrame(0.02);
    const float before = box.position().y;
    engine.runFrame(0.02);
    const float after = box.position().y;
    std::vector<std::pair<host::Object, engine::PhysicsPose>> poses;
    physics.interpolatedPoses(0.5f, poses);
    ASSERT_EQ(poses.size(), 1u);  // only the body that asked for it
    EXPECT_TRUE(poses[0].first == box);
    EXPECT_NEAR(poses[0].second.position.y, (before + after) / 2, 1e-5f);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
