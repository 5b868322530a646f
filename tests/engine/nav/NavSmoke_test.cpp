// The navigation world in its simplest use: an agent walks round a wall to the other side.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "host/Navigation.h"
#include "host/Scene.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace {

// Builds an engine on a temporary store and mesh cache, loads a scene, then steps frames and
// checks the walker's position after each one.
TEST(NavSmokeTest, AnAgentWalksRoundAWallToItsDestination) {
  engine::registerPhysicsKinds(host::registry());
  engine::registerNavigationKinds(host::registry());
  testsupport::TempFolder folder("nav-smoke");
  engine::EngineOptions options;
  options.assets = std::filesystem::path(TARNQUIL_FIXTURES) / "nav";
  options.storeFile = folder.path() / "settings.db";
  engine::Engine engine(options);
  engine.adoptService(std::make_unique<engine::PhysicsWorld>(engine));
  auto nav = std::make_unique<engine::NavigationWorld>(engine, folder.path() / "navmesh");
  // Taken before the move below empties the pointer; the test still needs the world afterwards.
  engine::NavigationWorld& navigation = *nav;
  engine.adoptService(std::move(nav));
  std::string error;
  ASSERT_TRUE(engine.loadScene("smoke_wall", &error)) << error;
  ASSERT_TRUE(navigation.hasMesh());
  host::Object walker = host::scene::find("Walker");
  auto& agent = walker.component<host::NavMeshAgent>();
  ASSERT_TRUE(agent.isOnMesh());
  ASSERT_TRUE(agent.setDestination({0, 0.5f, 6}));
  // At most 600 frames, 10 s at 1/60 s each, so a stuck agent cannot hang the test.
  for (int i = 0; i < 600 && agent.hasPath(); ++i) {
    engine.runFrame(1.0 / 60);
    const glm::vec3 p = walker.position();
    // The band is 1 m deep in z, so only a step longer than that, over 60 m/s, could skip it
    // between frames.
    ASSERT_FALSE(std::abs(p.x) < 6.0f && std::abs(p.z) < 0.5f) << "walked through the wall";
  }
  // Tells arrival from running out of frames, since either ends the loop.
  EXPECT_FALSE(agent.hasPath());
  EXPECT_LT(glm::distance(walker.position(), glm::vec3(0, 0.5f, 6)), 0.6f);
}

}  // namespace
