// Scenes with nothing to walk on. Only static colliders make the mesh: a scene with none, with
// its floor on a (kinematic) body, with only a trigger, with only a post too thin to stand on, or
// with only a box of no size has no mesh; its agents stay where they are, refuse destinations, and
// the log says so once however many agents ask. A scene without agents needs no mesh and says
// nothing, not even when the next scene loads.
#include <string>

#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

using NoMeshTest = NavTest;

TEST_F(NoMeshTest, WithoutStaticGeometryAgentsStayPutAndTheLogSaysSoOnce) {
  for (const char* scene :
       {"empty", "moving_floor", "trigger_floor", "pillar_only", "zero_box_only"}) {
    SCOPED_TRACE(scene);
    engine::Log::instance().clear();
    ASSERT_TRUE(load(scene));
    EXPECT_FALSE(navigation().hasMesh());
    EXPECT_FALSE(navigation().meshFromCache());
    host::NavMeshAgent& walker = agentOf("Walker");
    EXPECT_FALSE(walker.isOnMesh());
    EXPECT_FALSE(walker.setDestination({5, 0, 5}));
    EXPECT_FALSE(walker.hasPath());
    EXPECT_EQ(walker.remainingDistance(), 0.0f);

    host::NavMeshAgent& late = addAgent("Late", {2, 0, 2});  // another agent, later
    EXPECT_FALSE(late.setDestination({5, 0, 5}));
    frames(60);
    EXPECT_EQ(walker.object().position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(late.object().position(), glm::vec3(2, 0, 2));
    EXPECT_EQ(walker.velocity(), glm::vec3(0.0f));
    EXPECT_EQ(testsupport::logLinesContaining("mesh"), 1) << logText();
  }
  EXPECT_TRUE(cacheFiles().empty()) << "nothing was built, nothing is cached";
}

TEST_F(NoMeshTest, AMenuWithoutAgentsSaysNothingAboutTheNextScene) {
  ASSERT_TRUE(load("menu"));
  frames(10);
  ASSERT_TRUE(load("wall"));
  EXPECT_TRUE(navigation().hasMesh());
  frames(10);
  EXPECT_EQ(testsupport::logLinesContaining("menu"), 0) << logText();
  EXPECT_EQ(testsupport::logLinesContaining("mesh"), 0) << logText();
}

}  // namespace
}  // namespace navtest
