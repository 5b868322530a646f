// Stopping, resuming and forgetting a walk. Stop is a brake that holds at once; resetPath lets
// the agent coast to a halt; a new destination, or setStopped(false), sends it off again. Each
// test starts with an agent a second into a 30 m walk across the open floor.
#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

class StopAndResumeTest : public NavTest {
 protected:
  static constexpr glm::vec3 kGoal{0, 0, 15};

  void SetUp() override {
    NavTest::SetUp();
    ASSERT_TRUE(load("open"));
    agent_ = &addAgent("Walker", {0, 0, -15});
    ASSERT_TRUE(agent_->setDestination(kGoal));
    frames(60);
    ASSERT_GT(glm::length(agent_->velocity()), 3.0f) << "walking at speed before each test";
  }

  host::NavMeshAgent& agent() { return *agent_; }
  glm::vec3 position() { return agent_->object().position(); }
  void expectArrivesAt(glm::vec3 goal) {
    walk(*agent_);
    EXPECT_FALSE(agent_->hasPath());
    EXPECT_LE(flatDistance(position(), goal), 0.1f);
  }

 private:
  host::NavMeshAgent* agent_ = nullptr;
};

TEST_F(StopAndResumeTest, StopHaltsAtOnceAndKeepsTheDestination) {
  agent().stop();
  EXPECT_TRUE(agent().isStopped());
  EXPECT_EQ(agent().velocity(), glm::vec3(0.0f));
  const glm::vec3 stoppedAt = position();
  for (int i = 0; i < 60; ++i) {
    frames(1);
    ASSERT_EQ(position(), stoppedAt) << "frame " << i;
    ASSERT_EQ(agent().velocity(), glm::vec3(0.0f)) << "frame " << i;
  }
  EXPECT_TRUE(agent().hasPath()) << "it has a destination it has not reached";
  EXPECT_LT(flatDistance(agent().destination(), kGoal), 0.01f);
  EXPECT_GT(agent().remainingDistance(), 10.0f);

  agent().stop();  // stopping a stopped agent changes nothing
  agent().setStopped(false);
  EXPECT_FALSE(agent().isStopped());
  frames(1);
  EXPECT_GT(flatDistance(position(), stoppedAt), 0.0f) << "it walks on to the same destination";
  expectArrivesAt(kGoal);
}

TEST_F(StopAndResumeTest, ANewDestinationAloneResumesAStoppedAgent) {
  agent().stop();
  frames(10);
  const glm::vec3 other(10, 0, 0);
  ASSERT_TRUE(agent().setDestination(other));
  EXPECT_FALSE(agent().isStopped());
  expectArrivesAt(other);
}

TEST_F(StopAndResumeTest, ResetPathThenANewDestinationWalksAgain) {
  agent().stop();
  agent().resetPath();
  EXPECT_FALSE(agent().hasPath());
  EXPECT_EQ(agent().remainingDistance(), 0.0f);
  EXPECT_EQ(agent().destination(), position()) << "without a destination, where it stands";
  const glm::vec3 stoppedAt = position();
  frames(30);
  EXPECT_EQ(position(), stoppedAt);

  const glm::vec3 other(-10, 0, 5);
  ASSERT_TRUE(agent().setDestination(other));
  EXPECT_FALSE(agent().isStopped());
  expectArrivesAt(other);
}

TEST_F(StopAndResumeTest, ResetPathWhileWalkingCoastsToAHaltWhereItIs) {
  const glm::vec3 resetAt = position();
  agent().resetPath();
  EXPECT_FALSE(agent().hasPath());
  float lastSpeed = glm::length(agent().velocity());
  for (int i = 0; i < 60; ++i) {
    frames(1);
    const float speed = glm::length(agent().velocity());
    ASSERT_LE(speed, lastSpeed + 1e-4f) << "frame " << i << ": it only slows down";
    lastSpeed = speed;
  }
  EXPECT_EQ(lastSpeed, 0.0f);
  // 3.5 m/s braked at 8 m/s² takes under 0.8 m; it neither jumps nor walks on.
  EXPECT_GT(flatDistance(position(), resetAt), 0.1f);
  EXPECT_LT(flatDistance(position(), resetAt), 1.2f);
}

}  // namespace
}  // namespace navtest
