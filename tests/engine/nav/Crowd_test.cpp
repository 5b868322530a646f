// Many agents at once: a crowd sent to one point gathers round it without walking through each
// other, and the crowd's fixed number of places fills, drops the one past the end with a single
// log line, and takes it in as soon as a place is free.
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

using CrowdTest = NavTest;

TEST_F(CrowdTest, TwentyFiveAgentsSentToOnePointGatherRoundItWithoutOverlapping) {
  ASSERT_TRUE(load("open"));
  constexpr int kCount = 25;
  constexpr float kRadius = 0.5f;
  // Without avoidance they would all end on the point; side by side their centres are 2 radii
  // apart. Allow a crowd that presses in to squeeze a little, never to pass through.
  constexpr float kClosest = 1.5f * kRadius;
  const glm::vec3 goal(0, 0, 0);
  std::vector<host::NavMeshAgent*> agents;
  for (int i = 0; i < kCount; ++i) {
    const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / kCount;
    const glm::vec3 start(12.0f * std::sin(angle), 0.0f, 12.0f * std::cos(angle));
    agents.push_back(&addAgent("Agent " + std::to_string(i), start));
    agents.back()->radius = kRadius;
  }
  for (host::NavMeshAgent* agent : agents) ASSERT_TRUE(agent->setDestination(goal));

  for (int frame = 0; frame < 20 * 60; ++frame) {
    frames(1);
    for (int a = 0; a < kCount; ++a)
      for (int b = a + 1; b < kCount; ++b) {
        const float apart =
            flatDistance(agents[a]->object().position(), agents[b]->object().position());
        ASSERT_GE(apart, kClosest) << "frame " << frame << ": agents " << a << " and " << b;
      }
  }
  // 25 discs of 0.5 m packed round a point fit in under 3 m; loosely, in a little more. They
  // keep nudging for the middle, so none is asked to have arrived.
  for (int i = 0; i < kCount; ++i)
    EXPECT_LT(flatDistance(agents[i]->object().position(), goal), 4.5f) << "agent " << i;
}

TEST_F(CrowdTest, TheAgentPastTheLastPlaceWaitsWithOneLogLineUntilAPlaceIsFree) {
  ASSERT_TRUE(load("open"));
  constexpr int kPlaces = engine::NavigationWorld::kMaxAgents;
  std::vector<host::NavMeshAgent*> agents;
  for (int i = 0; i <= kPlaces; ++i) {
    const glm::vec3 at(-19.0f + 2.0f * static_cast<float>(i % 20), 0.0f,
                       -19.0f + 2.0f * static_cast<float>(i / 20));
    agents.push_back(&addAgent("Agent " + std::to_string(i), at));
  }
  EXPECT_TRUE(agents.front()->isOnMesh());
  EXPECT_TRUE(agents[kPlaces - 1]->isOnMesh()) << "the last place is used";
  host::NavMeshAgent& extra = *agents[kPlaces];
  EXPECT_FALSE(extra.isOnMesh());
  EXPECT_FALSE(extra.setDestination({0, 0, 0}));
  frames(60);
  EXPECT_FALSE(extra.isOnMesh());
  EXPECT_EQ(testsupport::logLinesContaining(extra.object().name()), 1) << logText();

  host::scene::removeNow(agents[0]->object());
  frames(1);
  EXPECT_TRUE(extra.isOnMesh()) << "it takes the place that was freed";
  EXPECT_TRUE(extra.setDestination({0, 0, 0}));
  EXPECT_TRUE(agents[kPlaces - 1]->setDestination({5, 0, 5}));
}

}  // namespace
}  // namespace navtest
