// Geometry that cannot be meshed: sizes and scales so large that the corners leave any world
// the mesh can cover, values that are not numbers, a box of no size, and a good floor so wide
// that its height field would not fit in memory. The mesh is built from what can be meshed;
// each object left out is named once in the log; the agent still walks round the wall.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

using DamagedGeometryTest = NavTest;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const glm::vec3 kGoal(0, 0, 8);

// The wall level's agent goes round its wall to the far side, as it does on an undamaged level.
void expectTheWalkRoundTheWall(const std::vector<glm::vec3>& path,
                               const host::NavMeshAgent& walker) {
  EXPECT_FALSE(walker.hasPath());
  EXPECT_LE(flatDistance(walker.object().position(), kGoal), 0.55f);
  const Footprint wall = Footprint::of({0, 1, 0}, {12, 2, 1});
  for (std::size_t i = 1; i < path.size(); ++i)
    ASSERT_FALSE(wall.crossedBy(path[i - 1], path[i])) << "frame " << i;
}

TEST_F(DamagedGeometryTest, WhatCannotBeMeshedIsLeftOutByNameAndTheRestIsWalked) {
  // A static box added to the wall level; its scale is set on the box's object, or with
  // `scaleOnParent` on a parent whose child the box is.
  struct Case {
    const char* name;
    glm::vec3 position, size, scale;
    bool scaleOnParent;
    const char* said;  // the text of the one log line about it; nullptr: nothing said
  };
  const glm::vec3 at(5, 0, 5), one(1, 1, 1);
  const Case cases[] = {
      {"Huge", at, {1.2e29f, 1, 1.2e29f}, one, false, "\"Huge\""},
      {"Vast", at, one, {1e30f, 1, 1e30f}, false, "\"Vast\""},
      {"Child", at, one, {1e30f, 1e30f, 1e30f}, true, "\"Child\""},
      {"Endless", at, {kInf, 1, 1}, one, false, "\"Endless\""},
      // The transform's setters keep a non-finite scale or position out: the box keeps its
      // old, finite one and is meshed with it.
      {"Stretched", at, one, {1, kInf, 1}, false, nullptr},
      {"Lost", {kNaN, 0, 5}, one, one, false, nullptr},
      {"Blur", at, {1, kNaN, 1}, one, false, "\"Blur\""},
      {"ZeroBox", {5, 0.5f, 5}, {0, 0, 0}, one, false, nullptr},  // a box of no size
      // A good floor 5 km wide, under the level's own: meshed in its middle.
      {"Plain", {0, -0.5f, 0}, {5000, 1, 5000}, one, false, "204.8 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load("wall"));
    engine::Log::instance().clear();
    host::Object box = staticBox(c.name, c.position, c.size).object();
    if (c.scaleOnParent) {
      host::Object parent = host::scene::create("Parent");
      parent.setLocalScale(c.scale);
      box.setParent(parent, false);
    } else {
      box.setLocalScale(c.scale);
    }
    navigation().rebuild();
    ASSERT_TRUE(navigation().hasMesh()) << logText();
    if (c.said) {
      EXPECT_EQ(testsupport::logLinesContaining(c.said), 1) << logText();
    }
    EXPECT_EQ(testsupport::logLinesContaining("navigation"), c.said ? 1 : 0) << logText();

    host::NavMeshAgent& walker = agentOf("Walker");
    ASSERT_TRUE(walker.isOnMesh());
    ASSERT_TRUE(walker.setDestination(kGoal));
    expectTheWalkRoundTheWall(walk(walker), walker);
  }
}

// The same from a scene file: a collider size of 1.2e29 and object scales of 1e30
// on a box and on a mesh collider, among the level's good floor and wall.
TEST_F(DamagedGeometryTest, ASceneFileWithAbsurdSizesLoadsAndItsGoodPartsAreWalked) {
  ASSERT_TRUE(load("damaged"));
  ASSERT_TRUE(navigation().hasMesh()) << logText();
  for (const char* name : {"\"HugeBell\"", "\"VastCoin\"", "\"VastTerrace\""})
    EXPECT_EQ(testsupport::logLinesContaining(name), 1) << name << "\n" << logText();
  EXPECT_EQ(testsupport::logLinesContaining("ZeroBox"), 0) << logText();
  host::NavMeshAgent& walker = agentOf("Walker");
  ASSERT_TRUE(walker.setDestination(kGoal));
  expectTheWalkRoundTheWall(walk(walker), walker);
  frames(60);  // the level runs on
}

}  // namespace
}  // namespace navtest
