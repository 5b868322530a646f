// Many agents at once: a crowd sent to one point gathers round it without walking through each
// other; the crowd makes room for as many agents as the scene has, also for those that join
// while others walk; and at its limit it drops those past the end with a single log line, and
// takes the first in as soon as a place is free.
#include <algorithm>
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

// The crowd steps at least 1/60 s apart, and above 60 frames a second never on a frame that
// also stepped the world (0.02 s steps): it waits a frame instead, and still steps within two of
// its steps. At 60 frames a second it steps every frame, world step or not.
TEST_F(CrowdTest, AboveSixtyFramesASecondTheCrowdStepsOnFramesWithoutAWorldStep) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& agent = addAgent("Walker", {-10, 0, 0});
  for (const int fps : {60, 100, 120, 144}) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    ASSERT_TRUE(agent.setDestination({10, 0, 0}));
    int together = 0, crowdFrames = 0, sinceCrowd = 0, longestGap = 0;
    for (int frame = 0; frame < fps; ++frame) {
      const long world = engine().clock().physicsSteps, crowd = navigation().crowdSteps();
      engine().runFrame(1.0 / fps);
      const bool worldStepped = engine().clock().physicsSteps != world;
      const bool crowdStepped = navigation().crowdSteps() != crowd;
      together += worldStepped && crowdStepped;
      ++sinceCrowd;
      if (crowdStepped) {
        ++crowdFrames;
        if (frame > fps / 10) longestGap = std::max(longestGap, sinceCrowd);
        sinceCrowd = 0;
      }
    }
    if (fps == 60) {
      EXPECT_EQ(crowdFrames, 60);
    } else {
      EXPECT_EQ(together, 0);
      EXPECT_LT(longestGap, 2.0 * fps / 60);  // frames between two crowd steps
      EXPECT_GT(crowdFrames, 40);
    }
  }
  EXPECT_GT(agent.object().position().x, -9.0f);  // and the agent walked
}

// Two agents that start far apart on one line and walk at each other step aside and pass: each
// walks alone at first, and avoids the other once it is near.
TEST_F(CrowdTest, TwoAgentsWalkingAtEachOtherOnOneLineStepAsideAndPass) {
  ASSERT_TRUE(load("open"));
  constexpr float kRadius = 0.5f;
  const glm::vec3 south(0, 0, -10), north(0, 0, 10);
  host::NavMeshAgent& up = addAgent("Up", south);
  host::NavMeshAgent& down = addAgent("Down", north);
  for (host::NavMeshAgent* agent : {&up, &down}) {
    agent->radius = kRadius;
    agent->stoppingDistance = 0.0f;
  }
  ASSERT_TRUE(up.setDestination(north));
  ASSERT_TRUE(down.setDestination(south));
  float aside = 0.0f;
  for (int frame = 0; frame < 20 * 60 && (up.hasPath() || down.hasPath()); ++frame) {
    frames(1);
    const glm::vec3 a = up.object().position(), b = down.object().position();
    ASSERT_GE(flatDistance(a, b), 1.5f * kRadius) << "frame " << frame;
    aside = std::max({aside, std::abs(a.x), std::abs(b.x)});
  }
  EXPECT_FALSE(up.hasPath());
  EXPECT_FALSE(down.hasPath());
  EXPECT_LE(flatDistance(up.object().position(), north), 0.1f);
  EXPECT_LE(flatDistance(down.object().position(), south), 0.1f);
  EXPECT_GT(aside, 0.5f * kRadius) << "m: they went round each other";
}

TEST_F(CrowdTest, ThreeHundredAgentsAllWalkAlsoThoseThatJoinWhileOthersWalk) {
  ASSERT_TRUE(load("open"));
  // A grid of 20 by 15 agents 2 m apart, each sent 3 m ahead (+z): the first rows walk off before
  // the rest have joined, so the crowd grows under walking agents.
  constexpr int kCount = 300, kFirst = 20;
  std::vector<host::NavMeshAgent*> agents;
  std::vector<glm::vec3> starts;
  auto join = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      starts.emplace_back(-19.0f + 2.0f * static_cast<float>(i % 20), 0.0f,
                          -14.0f + 2.0f * static_cast<float>(i / 20));
      agents.push_back(&addAgent("Agent " + std::to_string(i), starts.back()));
      ASSERT_TRUE(agents.back()->isOnMesh()) << "agent " << i << "\n" << logText();
      ASSERT_TRUE(agents.back()->setDestination(starts.back() + glm::vec3(0, 0, 3))) << i;
    }
  };
  join(0, kFirst);
  frames(30);
  join(kFirst, kCount);
  frames(30);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(agents[i]->hasPath() ||
                flatDistance(agents[i]->object().position(), starts[i] + glm::vec3(0, 0, 3)) < 0.3f)
        << "agent " << i << " forgot where it was going";
    EXPECT_GT(agents[i]->object().position().z - starts[i].z, 0.5f) << "agent " << i;
  }
  EXPECT_EQ(testsupport::logLinesContaining("agents"), 0) << logText();

  // A mesh built with the agents already there, as when a scene with them loads, makes room for
  // all of them at once.
  navigation().rebuild();
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(agents[i]->isOnMesh()) << "agent " << i;
}

TEST_F(CrowdTest, TheAgentPastTheLastPlaceWaitsWithOneLogLineUntilAPlaceIsFree) {
  ASSERT_TRUE(load("open"));
  constexpr int kPlaces = engine::NavigationWorld::kMaxAgents;
  std::vector<host::NavMeshAgent*> agents;
  for (int i = 0; i <= kPlaces + 1; ++i) {
    const glm::vec3 at(-19.0f + 0.6f * static_cast<float>(i % 64), 0.0f,
                       -19.0f + 0.6f * static_cast<float>(i / 64));
    agents.push_back(&addAgent("Agent " + std::to_string(i), at));
  }
  EXPECT_TRUE(agents.front()->isOnMesh());
  EXPECT_TRUE(agents[kPlaces - 1]->isOnMesh()) << "the last place is used";
  host::NavMeshAgent& extra = *agents[kPlaces];
  EXPECT_FALSE(extra.isOnMesh());
  EXPECT_FALSE(extra.setDestination({0, 0, 0}));
  frames(60);
  EXPECT_FALSE(extra.isOnMesh());
  EXPECT_FALSE(agents[kPlaces + 1]->isOnMesh());
  EXPECT_EQ(testsupport::logLinesContaining(extra.object().name()), 1) << logText();
  EXPECT_EQ(testsupport::logLinesContaining("full"), 1) << "one line for the two";

  host::scene::removeNow(agents[0]->object());
  frames(1);
  EXPECT_TRUE(extra.isOnMesh()) << "it takes the place that was freed";
  EXPECT_TRUE(extra.setDestination({0, 0, 0}));
  EXPECT_TRUE(agents[kPlaces - 1]->setDestination({5, 0, 5}));
}

}  // namespace
}  // namespace navtest
