// The spawner on the real engine with the fixture scene "spawner-field": a main camera ("Eye")
// and a spawner whose templates are bare stand-ins tagged "Enemy" ("Grunt", "Brute") and a bare
// health pickup. Nothing else in the scene draws random numbers, so a seed set just before a
// release decides that release's draws. There is no player, so time runs at normal speed and
// every frame is 1/120 game seconds.
#include "game/world/Spawner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/player/Player.h"
#include "host/Random.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "PlayerTestSupport.h"

namespace {

using game::Player;
using game::Spawner;

class SpawnerTest : public playertest::PlayerTest {
 protected:
  // Loads the field, sets its spawner up and runs the first frame; `on` then switches
  // spawning on.
  void begin(std::vector<glm::vec3> points, std::vector<float> spawnTime, bool on = true) {
    load("spawner-field");
    spawner().SpawnPoint = std::move(points);
    spawner().SpawnTime = std::move(spawnTime);
    frame();
    Spawner::SPAWN = on;
  }

  Spawner& spawner() { return host::scene::find("Spawner").component<Spawner>(); }
  host::Object eye() { return host::scene::find("Eye"); }

  // The scene's root objects with this tag.
  std::vector<host::Object> tagged(std::string_view tag) {
    std::vector<host::Object> found;
    const engine::ObjectTable& table = engine().objects();
    for (std::uint32_t index : table.roots()) {
      const host::Object object = table.handle(index);
      if (table.slot(index).realm == engine::Realm::Scene && object.hasTag(tag))
        found.push_back(object);
    }
    return found;
  }
  std::size_t enemies() { return tagged("Enemy").size(); }

  // Runs frames until the spawner has released `n` more enemies (at most `limit` frames).
  void runUntilReleased(std::size_t n, int limit = 2000) {
    const std::size_t target = enemies() + n;
    for (int i = 0; i < limit && enemies() < target; ++i) frame();
    ASSERT_EQ(enemies(), target);
  }
};

constexpr float kFrame = static_cast<float>(playertest::kFrameSeconds);
const glm::vec3 kFar{40.0f, 0.0f, 0.0f};  // 40.04 m from the camera

TEST_F(SpawnerTest, FirstFrameResetsTheSwitchAndTheCountAndSpawnOnStartSetsItAfterOneAndAHalf) {
  for (const bool onStart : {false, true}) {
    SCOPED_TRACE(onStart ? "SpawnOnStart" : "without SpawnOnStart");
    start({});
    load("spawner-field");
    spawner().SpawnOnStart = onStart;
    Spawner::EnemyCount = 7;
    Spawner::SPAWN = true;
    frame();
    EXPECT_EQ(Spawner::EnemyCount, 0);
    EXPECT_FALSE(Spawner::SPAWN);
    while (host::time::gameTime() < 1.45) frame();
    EXPECT_FALSE(Spawner::SPAWN);
    while (host::time::gameTime() < 1.55) frame();
    EXPECT_EQ(Spawner::SPAWN, onStart);
    while (host::time::gameTime() < 3.0) frame();
    EXPECT_EQ(Spawner::SPAWN, onStart);
  }
}

TEST_F(SpawnerTest, NothingHappensWhileSwitchedOffWhateverTheTimer) {
  begin({kFar}, {100.0f, 0.5f}, /*on=*/false);
  frames(240);
  EXPECT_EQ(enemies(), 0u);
  EXPECT_EQ(spawner().SpawnTime[0], 100.0f);
  EXPECT_EQ(Spawner::EnemyCount, 0);
}

// The timer advances while the count is at most 3 (24 in zombie mode), compared before this
// spawner adds to it.
TEST_F(SpawnerTest, TheTimerAdvancesOnlyWhileTheCountIsAtMostTheCap) {
  struct Case {
    bool zombie;
    int count;
    bool advances;
  };
  for (const Case c : {Case{false, 3, true}, Case{false, 4, false}, Case{true, 24, true},
                       Case{true, 25, false}, Case{true, 4, true}}) {
    SCOPED_TRACE((c.zombie ? "zombie, " : "normal, ") + std::to_string(c.count) + " alive");
    start({});
    Player::Zombie = c.zombie;
    begin({kFar}, {0.0f, 1000.0f});
    Spawner::EnemyCount = c.count;
    frame();
    EXPECT_FLOAT_EQ(spawner().SpawnTime[0], c.advances ? kFrame : 0.0f);
  }
}

// So normal play stops with four alive and zombie mode with 25; a death resumes the timer from
// where it stood.
TEST_F(SpawnerTest, ReleasesStopOneAboveTheCapAndResumeWhenOneDies) {
  for (const bool zombie : {false, true}) {
    SCOPED_TRACE(zombie ? "zombie" : "normal");
    start({});
    Player::Zombie = zombie;
    begin({kFar}, {0.0f, 0.25f});
    const int before = zombie ? 20 : 0;  // enemies already alive, released elsewhere
    const int stop = zombie ? 25 : 4;
    Spawner::EnemyCount = before;
    frames(600);  // 5 s: far more than enough
    EXPECT_EQ(Spawner::EnemyCount, stop);
    EXPECT_EQ(enemies(), static_cast<std::size_t>(stop - before));
    const float stopped = spawner().SpawnTime[0];
    EXPECT_LT(stopped, 0.25f);
    frames(120);
    EXPECT_EQ(spawner().SpawnTime[0], stopped);

    // One dies: its own death takes it off the count.
    host::scene::removeNow(tagged("Enemy").at(0));
    Spawner::EnemyCount -= 1;
    frame();
    EXPECT_FLOAT_EQ(spawner().SpawnTime[0], stopped + kFrame);
    runUntilReleased(1);
    EXPECT_EQ(Spawner::EnemyCount, stop);
    frames(120);
    EXPECT_EQ(enemies(), static_cast<std::size_t>(stop - before));
  }
  Player::Zombie = false;
}

TEST_F(SpawnerTest, AnExpiredTimerReleasesOnceEvenAboveTheCap) {
  begin({kFar}, {0.5f, 0.5f});
  Spawner::EnemyCount = 10;
  frame();
  EXPECT_EQ(enemies(), 1u);
  EXPECT_EQ(Spawner::EnemyCount, 11);
  EXPECT_EQ(spawner().SpawnTime[0], 0.0f);
  frames(240);
  EXPECT_EQ(enemies(), 1u);
}

TEST_F(SpawnerTest, ACopyAppearsAtTheSpawnPointWithoutRotationAndTheTimerStartsAgain) {
  begin({kFar}, {0.0f, 0.5f});
  runUntilReleased(1);
  const host::Object enemy = tagged("Enemy").at(0);
  EXPECT_EQ(enemy.position(), kFar);
  EXPECT_EQ(enemy.rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(spawner().SpawnTime[0], 0.0f);
  EXPECT_EQ(Spawner::EnemyCount, 1);
}

// Distances from the camera at (0, 1.75, 0), measured in x at the camera's height.
TEST_F(SpawnerTest, SpawnPointsWithinThirtyOfTheCameraAreNeverUsed) {
  struct Case {
    float distance;
    bool used;
  };
  for (const Case c : {Case{0.0f, false}, Case{29.0f, false}, Case{30.0f, false},
                       Case{30.01f, true}, Case{45.0f, true}}) {
    SCOPED_TRACE("at " + std::to_string(c.distance) + " m");
    start({});
    begin({{c.distance, 1.75f, 0.0f}}, {0.0f, 0.25f});
    frames(240);  // 2 s
    EXPECT_EQ(enemies() > 0, c.used);
    // A blocked spawner keeps its expired timer and tries again every frame.
    if (!c.used) {
      EXPECT_NEAR(spawner().SpawnTime[0], 2.0f, 0.01f);
    }
  }
}

TEST_F(SpawnerTest, ABlockedSpawnerReleasesOnceTheCameraMovesAwayAndOnlyAtPointsOutOfSight) {
  const glm::vec3 outOfSight{10.0f, 0.0f, 0.0f};
  begin({outOfSight, {-10.0f, 0.0f, 0.0f}}, {0.0f, 0.1f});
  frames(120);
  EXPECT_EQ(enemies(), 0u);
  eye().setPosition({-25.0f, 1.75f, 0.0f});  // 35 m from `outOfSight`, 15 m from the other
  // Every frame draws a point again, so one of the next few finds the one out of sight.
  runUntilReleased(1, 30);
  // Keep the count at zero so that the cap never stops the releases.
  for (int i = 0; i < 600; ++i) {
    Spawner::EnemyCount = 0;
    frame();
  }
  ASSERT_GT(enemies(), 30u);
  for (const host::Object enemy : tagged("Enemy")) EXPECT_EQ(enemy.position(), outOfSight);
}

TEST_F(SpawnerTest, TheTemplateIsRandomButAlwaysTheFirstInZombieMode) {
  for (const bool zombie : {false, true}) {
    SCOPED_TRACE(zombie ? "zombie" : "normal");
    start({});
    Player::Zombie = zombie;
    begin({kFar}, {0.0f, 0.0f});
    for (int i = 0; i < 40; ++i) {
      Spawner::EnemyCount = 0;
      frame();
    }
    std::map<std::string, int> names;
    for (const host::Object enemy : tagged("Enemy")) ++names[enemy.name()];
    EXPECT_EQ(names["Grunt"] + names["Brute"], 40);
    if (zombie) {
      EXPECT_EQ(names["Brute"], 0);
    } else {
      EXPECT_GT(names["Grunt"], 5);
      EXPECT_GT(names["Brute"], 5);
    }
  }
  Player::Zombie = false;
}

TEST_F(SpawnerTest, WithoutTemplatesPointsOrAnIntervalNothingIsReleased) {
  struct Case {
    const char* name;
    bool noTemplates;
    std::vector<glm::vec3> points;
    std::vector<float> spawnTime;
  };
  const Case cases[] = {{"no templates", true, {kFar}, {1.0f, 0.5f}},
                        {"no spawn points", false, {}, {1.0f, 0.5f}},
                        {"one SpawnTime entry", false, {kFar}, {1.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start({});
    begin(c.points, c.spawnTime);
    if (c.noTemplates) spawner().Enemy.clear();
    frames(60);
    EXPECT_EQ(enemies(), 0u);
    EXPECT_EQ(Spawner::EnemyCount, 0);
    EXPECT_EQ(spawner().SpawnTime[0], 1.0f);
  }
}

// A seed whose first release (one spawn point, one template) draws `r` for the pickup.
std::uint32_t seedDrawing(int r) {
  for (std::uint32_t seed = 1; seed < 100000; ++seed) {
    engine::Random replay(seed);
    replay.range(0, 1);  // the spawn point
    replay.range(0, 1);  // the template
    if (replay.range(0, 100) == r) return seed;
  }
  ADD_FAILURE() << "no seed draws " << r;
  return 1;
}

TEST_F(SpawnerTest, AHealthPickupNeedsTheSixPercentDrawAndHealthBelowSeventyFive) {
  struct Case {
    int draw;
    float hp;
    bool pickup;
  };
  for (const Case c : {Case{0, 74.9f, true}, Case{5, 74.9f, true}, Case{6, 74.9f, false},
                       Case{99, 10.0f, false}, Case{0, 75.0f, false}, Case{5, 100.0f, false}}) {
    SCOPED_TRACE("draw " + std::to_string(c.draw) + ", health " + std::to_string(c.hp));
    start({});
    begin({kFar}, {0.5f, 0.5f});
    spawner().Enemy.resize(1);
    Player::Hp = c.hp;
    engine().random().seed(seedDrawing(c.draw));
    frame();
    ASSERT_EQ(enemies(), 1u);
    const std::vector<host::Object> pickups = tagged("Hp");
    ASSERT_EQ(pickups.size(), c.pickup ? 1u : 0u);
    if (c.pickup) {
      EXPECT_EQ(pickups[0].position(), kFar);
    }
  }
}

TEST_F(SpawnerTest, AnUntakenHealthPickupGoesThirtyGameSecondsLater) {
  begin({kFar}, {0.5f, 0.5f});
  spawner().Enemy.resize(1);
  Player::Hp = 50.0f;
  engine().random().seed(seedDrawing(3));
  frame();
  ASSERT_EQ(tagged("Hp").size(), 1u);
  const double made = host::time::gameTime();
  Spawner::SPAWN = false;
  host::time::setTimeScale(4.0f);  // the delay is in game seconds
  while (host::time::gameTime() < made + 29.9) frame();
  EXPECT_EQ(tagged("Hp").size(), 1u);
  while (host::time::gameTime() < made + 30.1) frame();
  EXPECT_EQ(tagged("Hp").size(), 0u);
}

}  // namespace
