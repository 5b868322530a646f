// Agents come and go with their objects. A removed object (or one under a removed parent) takes
// its agent out of the crowd, so nobody steers round where it stood; copies of a template, or of
// a live agent, are agents of their own with the original's settings; and a newly loaded scene's
// agents start where its file puts them, whatever the scene before it looked like.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

using AgentLifetimeTest = NavTest;

// The closest the walk came to a point.
float closestApproach(const std::vector<glm::vec3>& path, glm::vec3 point) {
  float closest = 1e9f;
  for (const glm::vec3& p : path) closest = std::min(closest, flatDistance(p, point));
  return closest;
}

TEST_F(AgentLifetimeTest, ARemovedAgentLeavesTheCrowd) {
  ASSERT_TRUE(load("open"));
  // Two agents stand on the line a third one walks; one alone, one under a parent.
  const glm::vec3 first(0, 0, -3), second(0, 0, 3);
  host::NavMeshAgent& alone = addAgent("Alone", first);
  host::Object group = host::scene::create("Group");
  host::NavMeshAgent& child = addAgent("Child", second);
  child.object().setParent(group);
  host::NavMeshAgent& walker = addAgent("Walker", {0, 0, -10});
  frames(1);

  host::scene::removeNow(alone.object());
  host::scene::removeNow(group);
  ASSERT_TRUE(walker.setDestination({0, 0, 10}));
  const std::vector<glm::vec3> path = walk(walker);
  EXPECT_FALSE(walker.hasPath());
  // Round a standing agent it would pass at least a radius and a half aside.
  EXPECT_LT(closestApproach(path, first), 0.2f) << "it swerved round a removed agent";
  EXPECT_LT(closestApproach(path, second), 0.2f) << "it swerved round a removed agent";
}

TEST_F(AgentLifetimeTest, ACrowdOfAgentsSomeRemovedWhileWalkingKeepsGoing) {
  ASSERT_TRUE(load("open"));
  std::vector<host::NavMeshAgent*> agents;
  for (int i = 0; i < 8; ++i)
    agents.push_back(&addAgent("Agent", {-14.0f + 4.0f * static_cast<float>(i), 0, -10}));
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(agents[i]->setDestination({-14.0f + 4.0f * static_cast<float>(i), 0, 10}));
  frames(30);
  for (int i = 0; i < 8; i += 2) host::scene::remove(agents[i]->object());  // at the frame's end
  frames(1);
  for (int i = 1; i < 8; i += 2) walk(*agents[i]);
  for (int i = 1; i < 8; i += 2) {
    EXPECT_FALSE(agents[i]->hasPath()) << "agent " << i;
    EXPECT_LE(flatDistance(agents[i]->object().position(),
                           {-14.0f + 4.0f * static_cast<float>(i), 0, 10}),
              0.1f)
        << "agent " << i;
  }
  // Its places are free again: new agents join where the removed ones stood.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(addAgent("New", {2.0f * i, 0, 0}).isOnMesh());
}

TEST_F(AgentLifetimeTest, CopiesOfATemplateAreAgentsOfTheirOwn) {
  ASSERT_TRUE(load("open"));
  const host::Template walker = host::scene::findTemplate("Walker");
  ASSERT_TRUE(walker);
  struct Copy {
    host::NavMeshAgent* agent;
    glm::vec3 goal;
  };
  std::vector<Copy> copies;
  for (int i = 0; i < 3; ++i) {
    const float x = -6.0f + 6.0f * static_cast<float>(i);
    host::Object made = host::scene::instantiate(walker, {x, 0, -8}, glm::quat(1, 0, 0, 0));
    auto& agent = made.component<host::NavMeshAgent>();
    EXPECT_TRUE(agent.isOnMesh());
    EXPECT_EQ(agent.speed, 2.0f) << "the template's settings";
    copies.push_back({&agent, {-x, 0, 8}});  // crossing paths
  }
  for (const Copy& c : copies) ASSERT_TRUE(c.agent->setDestination(c.goal));
  auto walking = [&] {
    for (const Copy& c : copies)
      if (c.agent->hasPath()) return true;
    return false;
  };
  float fastest = 0.0f;
  for (int frame = 0; frame < 30 * 60 && walking(); ++frame) {
    frames(1);
    for (const Copy& c : copies) fastest = std::max(fastest, glm::length(c.agent->velocity()));
  }
  EXPECT_LE(fastest, 2.0f + 1e-3f);
  EXPECT_GT(fastest, 1.9f);
  for (const Copy& c : copies) {
    EXPECT_FALSE(c.agent->hasPath());
    EXPECT_LE(flatDistance(c.agent->object().position(), c.goal), 0.2f + 0.05f);
  }
}

TEST_F(AgentLifetimeTest, ACopyOfAWalkingAgentIsPlacedWhereItIsPutAndWalksOnItsOwn) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& original = addAgent("Original", {-5, 0, -10}, 2.5f);
  original.stoppingDistance = 0.25f;
  ASSERT_TRUE(original.setDestination({-5, 0, 10}));
  frames(60);

  host::Object made =
      host::scene::instantiate(original.object(), glm::vec3(5, 0, -10), glm::quat(1, 0, 0, 0));
  auto& copy = made.component<host::NavMeshAgent>();
  EXPECT_TRUE(copy.isOnMesh());
  EXPECT_LE(flatDistance(made.position(), {5, 0, -10}), 0.01f);
  EXPECT_EQ(copy.speed, 2.5f);
  EXPECT_EQ(copy.stoppingDistance, 0.25f);
  ASSERT_TRUE(copy.setDestination({5, 0, 5}));

  walk(original);
  walk(copy);
  EXPECT_LE(flatDistance(original.object().position(), {-5, 0, 10}), 0.3f);
  EXPECT_LE(flatDistance(made.position(), {5, 0, 5}), 0.3f);
  EXPECT_FALSE(original.hasPath());
  EXPECT_FALSE(copy.hasPath());
}

// The wall level's agents meet a mesh with a hole where its wall stood; the next scene's agent
// stands right there and must not be pushed out of it.
TEST_F(AgentLifetimeTest, TheNextScenesAgentsStartWhereItsFilePutsThem) {
  ASSERT_TRUE(load("wall"));
  frames(5);
  ASSERT_TRUE(load("open_walker"));
  host::NavMeshAgent& walker = agentOf("Walker");
  EXPECT_TRUE(walker.isOnMesh());
  EXPECT_LE(flatDistance(walker.object().position(), {0, 0, 0}), 0.01f)
      << "at " << walker.object().position().x << ", " << walker.object().position().z;
}

}  // namespace
}  // namespace navtest
