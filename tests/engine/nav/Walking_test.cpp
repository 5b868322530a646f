// One agent walking the mesh: round a wall, to where it stops, at its speed, turning at its
// angular speed, on a mesh built for the scene's agent size, and slowed by the time scale. The
// level is a 40 m floor whose top is at y = 0; the "wall" scene has a 12 m wall across the middle.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "host/Time.h"

#include "NavTestSupport.h"

namespace navtest {
namespace {

using WalkingTest = NavTest;

const glm::vec3 kWallCenter(0, 1, 0);
const glm::vec3 kWallSize(12, 2, 1);

float pathLength(const std::vector<glm::vec3>& path) {
  float length = 0.0f;
  for (std::size_t i = 1; i < path.size(); ++i) length += flatDistance(path[i - 1], path[i]);
  return length;
}

float widestX(const std::vector<glm::vec3>& path) {
  float widest = 0.0f;
  for (const glm::vec3& p : path) widest = std::max(widest, std::abs(p.x));
  return widest;
}

TEST_F(WalkingTest, WalksRoundAWallAndStopsWithinItsStoppingDistance) {
  ASSERT_TRUE(load("wall"));
  ASSERT_TRUE(navigation().hasMesh());
  host::NavMeshAgent& agent = agentOf("Walker");
  ASSERT_TRUE(agent.isOnMesh());
  const glm::vec3 goal(0, 0, 8);
  ASSERT_TRUE(agent.setDestination(goal));
  EXPECT_TRUE(agent.hasPath());

  // The first frame plans the path; from then on the remaining distance is the way round.
  frames(1);
  const float plannedDistance = agent.remainingDistance();
  EXPECT_GT(plannedDistance, 18.0f) << "the straight line is 16 m; round the wall is longer";

  // Its centre keeps clear of the wall by most of its radius, between frames too.
  const Footprint wall = Footprint::of(kWallCenter, kWallSize, 0.3f);
  std::vector<glm::vec3> path{agent.object().position()};
  for (int i = 0; i < 1200 && agent.hasPath(); ++i) {
    frames(1);
    path.push_back(agent.object().position());
    ASSERT_FALSE(wall.crossedBy(path[path.size() - 2], path.back()))
        << "frame " << i << ": at " << path.back().x << ", " << path.back().z;
    ASSERT_LE(glm::length(agent.velocity()), agent.speed + 1e-3f) << "frame " << i;
    ASSERT_LE(flatDistance(path[path.size() - 2], path.back()) / kFrame, agent.speed * 1.05f)
        << "frame " << i;
  }
  ASSERT_FALSE(agent.hasPath()) << "still walking after 20 s";
  EXPECT_GT(widestX(path), 6.0f) << "it went round an end of the wall";
  EXPECT_NEAR(pathLength(path), plannedDistance, 0.1f * plannedDistance);

  const glm::vec3 arrived = agent.object().position();
  EXPECT_LE(flatDistance(arrived, goal), agent.stoppingDistance + 0.05f);
  EXPECT_GT(flatDistance(arrived, goal), agent.stoppingDistance - 0.3f)
      << "it stops at its stopping distance, not on the point";
  EXPECT_NEAR(arrived.y, 0.0f, 0.2f) << "it stands on the floor";
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
  EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
  frames(30);
  EXPECT_EQ(agent.object().position(), arrived) << "an agent that arrived stays";
}

// With nothing near it, no other agent and no wall, an agent walks the straight line to its
// destination: nothing sets it off to one side.
TEST_F(WalkingTest, ALoneAgentWalksTheStraightLineToItsDestination) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& agent = addAgent("Walker", {-4, 0, -6});
  agent.stoppingDistance = 0.0f;
  const glm::vec3 start = agent.object().position();
  const glm::vec3 goal(4, 0, 6);
  ASSERT_TRUE(agent.setDestination(goal));
  const std::vector<glm::vec3> path = walk(agent);
  EXPECT_FALSE(agent.hasPath());
  const glm::vec2 along = glm::normalize(glm::vec2(goal.x - start.x, goal.z - start.z));
  float widest = 0.0f;
  for (const glm::vec3& p : path) {
    const glm::vec2 from(p.x - start.x, p.z - start.z);
    widest = std::max(widest, std::abs(from.x * along.y - from.y * along.x));
  }
  EXPECT_LT(widest, 1e-4f) << "m off the line";
  EXPECT_LE(flatDistance(agent.object().position(), goal), 0.06f);
}

TEST_F(WalkingTest, StopsAtItsStoppingDistanceFromTheDestination) {
  ASSERT_TRUE(load("open"));
  for (const float stoppingDistance : {0.0f, 1.0f, 3.0f}) {
    SCOPED_TRACE(stoppingDistance);
    host::NavMeshAgent& agent = addAgent("Walker", {0, 0, -8});
    agent.stoppingDistance = stoppingDistance;
    const glm::vec3 goal(0, 0, 8);
    ASSERT_TRUE(agent.setDestination(goal));
    walk(agent);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LT(flatDistance(agent.destination(), goal), 0.01f) << "kept once reached";
    const float left = flatDistance(agent.object().position(), goal);
    EXPECT_LE(left, std::max(stoppingDistance, 0.05f) + 0.05f);
    EXPECT_GE(left, stoppingDistance - 0.3f);
    host::scene::removeNow(agent.object());
  }
}

TEST_F(WalkingTest, ADestinationIsTakenToTheNearestPointOnTheMesh) {
  ASSERT_TRUE(load("wall"));
  host::NavMeshAgent& agent = agentOf("Walker");
  agent.stoppingDistance = 0.0f;

  // Inside the wall there is no mesh: the nearest point is beside it, on this side.
  ASSERT_TRUE(agent.setDestination({2, 0, 0}));
  const glm::vec3 snapped = agent.destination();
  EXPECT_FALSE(Footprint::of(kWallCenter, kWallSize).contains(snapped))
      << snapped.x << ", " << snapped.z;
  EXPECT_LT(flatDistance(snapped, {2, 0, 0}), 1.5f);

  // Far from any mesh: refused, and the walk already asked for goes on.
  EXPECT_FALSE(agent.setDestination({200, 0, 200}));
  EXPECT_EQ(agent.destination(), snapped);
  EXPECT_TRUE(agent.hasPath());

  walk(agent);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_LE(flatDistance(agent.object().position(), snapped), 0.1f);
}

TEST_F(WalkingTest, TurnsTowardWhereItWalksAtItsAngularSpeed) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& agent = addAgent("Walker", {0, 0, 0});
  agent.angularSpeed = 90.0f;
  auto yaw = [&] {
    const glm::vec3 forward = agent.object().forward();
    return glm::degrees(std::atan2(forward.x, forward.z));
  };
  ASSERT_TRUE(agent.setDestination({0, 0, -12}));  // straight behind it: a half turn
  float facing = yaw();
  float turned = 0.0f;
  for (int i = 0; i < 600 && agent.hasPath(); ++i) {
    frames(1);
    const float step = std::remainder(yaw() - facing, 360.0f);
    ASSERT_LE(std::abs(step), 90.0f * static_cast<float>(kFrame) + 0.01f) << "frame " << i;
    ASSERT_NEAR(agent.object().forward().y, 0.0f, 1e-4f) << "it turns about the vertical only";
    turned += step;
    facing = yaw();
  }
  EXPECT_NEAR(std::abs(turned), 180.0f, 2.0f);
  EXPECT_GT(glm::dot(agent.object().forward(), glm::vec3(0, 0, -1)), 0.999f);
}

// The scene's agent size decides which gaps the mesh has: a 2 m gap is open for the default
// 0.5 m radius and closed for a 1.2 m one, which has to go round the wall. Both scenes have the
// same geometry, so this also shows the cache does not hand one the other's mesh.
TEST_F(WalkingTest, TheMeshIsBuiltForTheScenesAgentSize) {
  const glm::vec3 goal(0, 0, 6);
  ASSERT_TRUE(load("gap"));
  host::NavMeshAgent* agent = &agentOf("Walker");
  ASSERT_TRUE(agent->setDestination(goal));
  std::vector<glm::vec3> path = walk(*agent);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(widestX(path), 1.0f) << "through the gap";

  ASSERT_TRUE(load("gap_wide"));
  EXPECT_FALSE(navigation().meshFromCache());
  agent = &agentOf("Walker");
  ASSERT_TRUE(agent->setDestination(goal));
  path = walk(*agent);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_GT(widestX(path), 10.5f) << "round the end of a wall";
  EXPECT_LE(flatDistance(agent->object().position(), goal), 0.1f);
}

TEST_F(WalkingTest, AMeshColliderFloorIsWalkableWhereItsObjectPutsIt) {
  // The 10 m quad is scaled to 20 m and centred at x = 30, far from the file's own origin.
  ASSERT_TRUE(load("mesh_floor"));
  ASSERT_TRUE(navigation().hasMesh());
  host::NavMeshAgent& agent = agentOf("Walker");
  ASSERT_TRUE(agent.isOnMesh());
  EXPECT_FALSE(agent.setDestination({0, 0, 0})) << "the quad's own origin has no floor";
  ASSERT_TRUE(agent.setDestination({37, 0, 7}));
  walk(agent);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_LE(flatDistance(agent.object().position(), {37, 0, 7}), 0.1f);
}

TEST_F(WalkingTest, AnAgentIsPlacedOnTheMeshNearItOrNotAtAll) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& dropped = addAgent("Dropped", {3, 1.5f, 3});
  EXPECT_TRUE(dropped.isOnMesh());
  EXPECT_NEAR(dropped.object().position().y, 0.0f, 0.2f) << "it is put down on the floor";
  EXPECT_LE(flatDistance(dropped.object().position(), {3, 0, 3}), 0.01f);

  host::NavMeshAgent& stray = addAgent("Stray", {60, 0, 0});
  EXPECT_FALSE(stray.isOnMesh());
  EXPECT_FALSE(stray.setDestination({0, 0, 0}));
  EXPECT_FALSE(stray.hasPath());
  frames(30);
  EXPECT_EQ(stray.object().position(), glm::vec3(60, 0, 0));
}

TEST_F(WalkingTest, ABaseOffsetStandsTheObjectAboveTheMesh) {
  ASSERT_TRUE(load("open"));
  // A body whose origin is at its middle: 0.9 m above its feet.
  host::NavMeshAgent& agent = addAgent("Walker", {3, 0, 3});
  agent.baseOffset = 0.9f;
  frames(2);
  EXPECT_NEAR(agent.object().position().y, 0.9f, 0.2f);
  ASSERT_TRUE(agent.setDestination({-3, 0, -3}));
  walk(agent);
  EXPECT_NEAR(agent.object().position().y, 0.9f, 0.2f);
  EXPECT_LE(flatDistance(agent.object().position(), {-3, 0, -3}), 0.3f);
  // Moved by game code to a point at that height, it is placed again beneath it.
  agent.object().setPosition({5, 0.9f, 5});
  frames(2);
  EXPECT_TRUE(agent.isOnMesh());
  EXPECT_NEAR(agent.object().position().y, 0.9f, 0.2f);
  EXPECT_LE(flatDistance(agent.object().position(), {5, 0, 5}), 0.05f);
}

TEST_F(WalkingTest, ASpeedSetWhileWalkingTakesEffect) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& agent = addAgent("Walker", {0, 0, -18}, 4.0f);
  ASSERT_TRUE(agent.setDestination({0, 0, 18}));
  frames(60);
  EXPECT_NEAR(glm::length(agent.velocity()), 4.0f, 0.05f);
  agent.speed = 1.5f;
  frames(60);
  EXPECT_NEAR(glm::length(agent.velocity()), 1.5f, 0.05f);
  agent.speed = 0.0f;
  frames(60);
  const glm::vec3 held = agent.object().position();
  frames(10);
  EXPECT_EQ(agent.object().position(), held) << "speed 0 holds it where it is";
  EXPECT_TRUE(agent.hasPath());
}

// Agents move by the frame time, which is real time times the time scale: at 0.1 a real second
// carries an agent a tenth as far as at 1, measured once it walks at full speed.
TEST_F(WalkingTest, TheTimeScaleSlowsAgentsDown) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& agent = addAgent("Walker", {0, 0, -18}, 3.0f);
  ASSERT_TRUE(agent.setDestination({0, 0, 18}));
  frames(60);  // up to speed: 3 m/s at 8 m/s² takes under half a second

  auto metresInOneRealSecond = [&] {
    const glm::vec3 before = agent.object().position();
    frames(60);
    return flatDistance(before, agent.object().position());
  };
  const float atFull = metresInOneRealSecond();
  EXPECT_NEAR(atFull, 3.0f, 0.05f);
  host::time::setTimeScale(0.1f);  // from the next frame on
  const float atTenth = metresInOneRealSecond();
  EXPECT_NEAR(atTenth, 0.1f * atFull, 0.02f);
  EXPECT_NEAR(glm::length(agent.velocity()), 3.0f, 0.05f) << "the speed itself is game m/s";
  host::time::setTimeScale(0.0f);
  const glm::vec3 frozen = agent.object().position();
  frames(30);
  EXPECT_EQ(agent.object().position(), frozen) << "time scale 0 stops agents";
  EXPECT_TRUE(agent.hasPath());
}

}  // namespace
}  // namespace navtest
