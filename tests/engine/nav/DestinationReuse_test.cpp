// A new destination in the polygon of the agent's last one is found there without a search of
// the mesh, and lands exactly where the search would have put it: the crowd is asked for the same
// walk either way. The level is the 40 m floor with a 6 m deck 3 m up (nothing leads onto it),
// so a point above the floor can be nearer the deck's polygons than the floor's.
#include <vector>

#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

class DestinationReuseTest : public NavTest {
 protected:
  // Where a search of the mesh puts `point`: an agent that has never had a destination has no
  // polygon to start from. Made far from the walker so that the crowd keeps them apart.
  static glm::vec3 searched(glm::vec3 point, bool& ok) {
    host::NavMeshAgent& probe = addAgent("Probe", {17, 0, 17});
    ok = probe.setDestination(point);
    const glm::vec3 found = probe.destination();
    host::scene::removeNow(probe.object());
    return found;
  }
};

TEST_F(DestinationReuseTest, LandsWhereTheSearchWouldAndSkipsItInsideThePolygon) {
  ASSERT_TRUE(load("open"));
  staticBox("Deck", {0, 3, 6}, {6, 0.5f, 6});
  navigation().rebuild();
  host::NavMeshAgent& walker = addAgent("Walker", {-10, 0, -10}, 6.0f);
  walker.stoppingDistance = 0.0f;

  // A target crossing the floor in small steps, as a chased one does, then points that the
  // last polygon must not answer for: under the deck, on the deck, just above the floor's
  // climb, off the floor's edge, and back on the floor.
  std::vector<glm::vec3> points;
  for (int i = 0; i <= 120; ++i) points.push_back({-15.0f + 0.25f * i, 0.0f, -5.0f});
  const std::vector<glm::vec3> probes = {
      {1, 0, 6},   {1, 3.25f, 6}, {1.2f, 3.25f, 6}, {1.2f, 0.1f, 6}, {1.2f, 2.9f, 6},
      {5, 0, 5},   {5, 0.3f, 5},  {5, 0.45f, 5},    {5, 0.3f, 5},    {5, -0.45f, 5},
      {19, 0, 19}, {21, 0, 19},   {19.1f, 0, 19},   {-25, 0, -25},   {-19, 0, -19}};
  points.insert(points.end(), probes.begin(), probes.end());

  const long startSearches = navigation().nearestSearches();
  long walkerSearches = 0;
  for (const glm::vec3& point : points) {
    bool expectOk = false;
    const glm::vec3 expected = searched(point, expectOk);
    const long before = navigation().nearestSearches();
    const bool ok = walker.setDestination(point);
    walkerSearches += navigation().nearestSearches() - before;
    ASSERT_EQ(ok, expectOk) << point.x << ", " << point.y << ", " << point.z;
    if (ok) {
      EXPECT_EQ(walker.destination(), expected) << point.x << ", " << point.y << ", " << point.z;
    }
    frames(1);
  }
  // Each probe searched twice (placing it and its destination).
  EXPECT_EQ(navigation().nearestSearches() - startSearches - walkerSearches,
            2 * static_cast<long>(points.size()));
  // The sweep stays in a few polygons: most of its steps need no search, but some do.
  EXPECT_GT(walkerSearches, 3);
  EXPECT_LT(walkerSearches, static_cast<long>(points.size()) / 3);

  // And the walk still ends where it was sent.
  ASSERT_TRUE(walker.setDestination({-19, 0, -19}));
  const glm::vec3 goal = walker.destination();
  walk(walker);
  EXPECT_FALSE(walker.hasPath());
  EXPECT_LE(flatDistance(walker.object().position(), goal), 0.1f);
}

// Agents chasing one target ask for the same point one after another, and the later ones take
// the first one's answer; a new mesh must answer afresh. Here the next mesh has a block where
// the point was on the floor, and an agent made there must not stand under it.
TEST_F(DestinationReuseTest, APointAskedAgainIsSearchedAfreshOnANewMesh) {
  ASSERT_TRUE(load("open"));
  navigation().rebuild();
  host::NavMeshAgent& first = addAgent("First", {-10, 0, -10});
  host::NavMeshAgent& second = addAgent("Second", {10, 0, -10});
  const glm::vec3 point{5, 0, 5};
  ASSERT_TRUE(first.setDestination(point));
  ASSERT_TRUE(second.setDestination(point));
  EXPECT_EQ(second.destination(), first.destination());
  host::scene::removeNow(first.object());
  host::scene::removeNow(second.object());

  const Footprint block = Footprint::of({5, 1, 5}, {4, 2, 4});
  staticBox("Block", {5, 1, 5}, {4, 2, 4});
  navigation().rebuild();
  host::NavMeshAgent& there = addAgent("There", point);
  ASSERT_TRUE(there.isOnMesh());
  const glm::vec3 placed = there.object().position();
  EXPECT_TRUE(placed.y > 1.5f || !block.contains(placed))
      << placed.x << ", " << placed.y << ", " << placed.z;
}

}  // namespace
}  // namespace navtest
