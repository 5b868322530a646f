// The same destination asked for again (a crowd sent after one target asks for one point per
// frame, agent after agent) is answered from the last look-up, and only while the mesh it was
// looked up on stands: a rebuilt mesh answers anew.
#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

class RepeatedLookUpsTest : public NavTest {};

TEST_F(RepeatedLookUpsTest, AgentsGivenOnePointLandAsOneWouldAndARebuiltMeshAnswersAnew) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& first = addAgent("First", {-10, 0, -10});
  host::NavMeshAgent& second = addAgent("Second", {10, 0, -10});

  // Above the floor, where a deck will stand: the floor answers, the same for both.
  const glm::vec3 point{1, 3.3f, 6};
  ASSERT_TRUE(first.setDestination(point));
  ASSERT_TRUE(second.setDestination(point));
  EXPECT_EQ(second.destination(), first.destination());
  EXPECT_LT(first.destination().y, 0.5f);

  // No agent is left to look anything up while the mesh is rebuilt with the deck; one made
  // standing at that point is placed by a look-up of it, on the deck now.
  host::scene::removeNow(first.object());
  host::scene::removeNow(second.object());
  staticBox("Deck", {0, 3, 6}, {6, 0.5f, 6});
  navigation().rebuild();
  host::NavMeshAgent& newcomer = addAgent("Newcomer", point);
  ASSERT_TRUE(newcomer.isOnMesh());
  EXPECT_GT(newcomer.object().position().y, 3.0f) << "the look-up on the old mesh answered";
}

}  // namespace
}  // namespace navtest
