// The friendly character on the real engine with the "friendly-field" scene (a 120 m floor and
// a spawner named "Spawner" whose one spawn point is (30, 0, 0)): it walks to a spawn point and
// draws the next within 8 m of it, keeps a lone spawn point, stays put without spawn points, and
// dies as a guard does.
#include "game/creatures/Friendly.h"

#include <string>
#include <string_view>

#include <glm/geometric.hpp>

#include "game/player/Player.h"
#include "game/world/Spawner.h"
#include "host/Log.h"
#include "host/Navigation.h"

#include "EnemyTestSupport.h"
#include "GuardTestSupport.h"

namespace {

using game::Friendly;
using guardtest::tagged;
using guardtest::touch;
using guardtest::withBody;
using playertest::expectVec;

class FriendlyTest : public enemytest::EnemyTest {
 protected:
  game::Spawner& spawner() { return named("Spawner").component<game::Spawner>(); }
};

Friendly& friendlyOf(host::Object object) { return object.component<Friendly>(); }

TEST_F(FriendlyTest, ALoneSpawnPointIsWalkedToAndKept) {
  load("friendly-field");
  host::Object walker = spawn("friendly-Walker", {0, 0, 0});
  frame();
  Friendly& f = friendlyOf(walker);
  EXPECT_EQ(f.spawner.get(), &spawner());
  EXPECT_EQ(f.randomint, 0);
  for (int i = 0; i < 6 * 120; ++i) {
    frame();
    ASSERT_EQ(f.randomint, 0);
    expectVec(f.Agent->destination(), {30, 0, 0}, 0.2f);
  }
  EXPECT_LT(glm::distance(walker.position(), glm::vec3(30, 0, 0)), 1.0f)
      << "arrived and stays, drawing the same point again in every frame";
}

// A destination within 8 m (at the moment it is checked) is replaced in the frame it was set;
// one beyond is kept. Both spawn points are drawn at random, so "replaced" shows as the far
// point coming up within a few frames and then staying.
TEST_F(FriendlyTest, ADestinationWithinEightMetresIsReplacedAtOnce) {
  struct Case {
    float near;  // m from the character to spawn point 0
    bool replaced;
  };
  for (const Case c : {Case{2.0f, true}, Case{7.9f, true}, Case{8.2f, false}}) {
    SCOPED_TRACE(c.near);
    start();
    load("friendly-field");
    host::Object walker = spawn("friendly-Walker", {0, 0, 0});
    frame();
    Friendly& f = friendlyOf(walker);
    const glm::vec3 at = walker.position();
    spawner().SpawnPoint = {at + glm::vec3(c.near, 0, 0), at + glm::vec3(0, 0, 50)};
    f.Agent->speed = 0.0f;  // the distance is the one set here
    f.randomint = 0;
    int frames = 0;
    while (f.randomint == 0 && frames < 60) {
      frame();
      ++frames;
    }
    EXPECT_EQ(f.randomint, c.replaced ? 1 : 0);
    if (c.replaced) {
      for (int i = 0; i < 10; ++i) frame();
      EXPECT_EQ(f.randomint, 1) << "the far point is kept";
      expectVec(f.Agent->destination(), at + glm::vec3(0, 0, 50), 0.2f);
    }
  }
}

TEST_F(FriendlyTest, WithoutSpawnPointsOrASpawnerItStaysQuietlyWhereItIs) {
  for (const char* scene : {"friendly-field", "enemy-walk"}) {
    SCOPED_TRACE(scene);
    start();
    load(scene);
    if (std::string_view(scene) == "friendly-field") spawner().SpawnPoint.clear();
    host::Object walker = spawn("friendly-Walker", {5, 0, 5});
    frame();
    const glm::vec3 at = walker.position();
    frames(240);
    expectVec(walker.position(), at);
    for (const auto& line : engine::Log::instance().lines())
      EXPECT_EQ(line.level, host::log::Level::Info) << line.text;
  }
}

// The guard's contact handling: a bullet's kill counts for the player but not the spawner, a
// fast object's for both, and either pays once.
TEST_F(FriendlyTest, DeathsCountAsAGuardsDo) {
  struct Case {
    const char* tag;
    int enemyCount;  // from 3
  };
  for (const Case c : {Case{"Bullet", 3}, Case{"Melee", 2}}) {
    SCOPED_TRACE(c.tag);
    start();
    load("friendly-field");
    host::Object walker = spawn("friendly-Walker", {0, 0, 0});
    host::Object other = tagged("Other", c.tag);
    host::Rigidbody& body = withBody(other);
    frame();
    game::Spawner::EnemyCount = 3;  // the spawner's first frame starts it at 0
    body.setVelocity({0, 0, -1});
    for (int hit = 0; hit < 2; ++hit) {
      touch(friendlyOf(walker), other);
      EXPECT_TRUE(friendlyOf(walker).dgame);
      EXPECT_EQ(game::Player::Money, 5);
      EXPECT_EQ(game::Player::KillCount, 1);
      EXPECT_EQ(game::Spawner::EnemyCount, c.enemyCount);
      EXPECT_EQ(count("FriendlyRemains"), 1);
    }
    frames(3);
    EXPECT_FALSE(walker.alive());
  }
}

}  // namespace
