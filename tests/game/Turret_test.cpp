// The turret on the real engine with the "turret-range" scene: a turret at (0, 1, 0) facing +z on
// a stand, the player off to the south. Targets and walls are static boxes made by the tests.
// Its first shot 0.35 game seconds after it appears, the three rays of its search where only the
// first that hits anything counts, the ease back to its stand, and the spent turret emptying
// the hand slot until it is gone.
#include "game/creatures/Turret.h"

#include <string>
#include <string_view>

#include <glm/geometric.hpp>

#include "game/player/Player.h"
#include "host/Audio.h"
#include "host/Physics.h"

#include "EnemyTestSupport.h"
#include "EngineInternals.h"

namespace {

using game::Turret;
using playertest::expectVec;

class TurretTest : public enemytest::EnemyTest {
 protected:
  host::Object turret() { return named("Turret"); }
  Turret& component() { return turret().component<Turret>(); }

  // A static 0.6 m box. (The fixture's bullets are triggers, which rays pass through, so that
  // the bullets in flight never hide a target.)
  static host::Object box(std::string_view tag, glm::vec3 at) {
    host::Object object = host::scene::create(std::string(tag) + "Box");
    object.setTag(tag);
    object.setPosition(at);
    object.addComponent<host::BoxCollider>().size = glm::vec3(0.6f);
    return object;
  }

  // Frames until the turret has fired or `seconds` of game time have passed; the game seconds
  // from the first frame.
  double untilShot(double seconds, double since) {
    const int ammo = component().Ammo;
    while (component().Ammo == ammo && host::time::gameTime() - since < seconds) frame();
    return host::time::gameTime() - since;
  }
};

TEST_F(TurretTest, TheFirstShotComesAfterAThirdOfASecondAtTheEnemyAhead) {
  load("turret-range");
  box("Enemy", {0, 1, 4});
  frame();
  const double firstFrame = host::time::gameTime();
  const double firstShot = untilShot(1.0, firstFrame);
  // The first frame already counted its own frame time.
  EXPECT_NEAR(firstShot, 0.35 - 1.0 / 120, 1.0 / 120 + 1e-6);
  EXPECT_EQ(component().Ammo, 14);
  EXPECT_FLOAT_EQ(component().ReadyToShoot, 0.0f);
  EXPECT_TRUE(component().GameAudioS->isPlaying());
  ASSERT_EQ(count("TurretBullet"), 1);
  const host::Object bullet = host::scene::find("TurretBullet");
  expectVec(bullet.position(), turret().position() + turret().forward());
  expectVec(testsupport::pendingForce(bullet.component<host::Rigidbody>()),
            100000.0f * turret().forward(), 0.5f);

  const double second = untilShot(1.0, host::time::gameTime());
  EXPECT_NEAR(second, 0.35, 1.0 / 120 + 1e-6);
}

// The rays go along F, F + 0.25 R and F − 0.25 R, 6 m each, and stop at the first that hits
// anything: the turret turns onto an enemy it sees and fires at it.
TEST_F(TurretTest, OnlyTheFirstRayThatHitsAnythingCounts) {
  struct Case {
    const char* what;
    glm::vec3 enemy;
    bool wallAhead;  // a plain box 3 m straight ahead
    bool fires;
  };
  const Case cases[] = {
      {"enemy ahead", {0, 1, 5.5f}, false, true},
      {"enemy beyond 6 m", {0, 1, 6.6f}, false, false},
      {"enemy to the right", {1, 1, 4}, false, true},
      {"enemy to the left", {-1, 1, 4}, false, true},
      {"wall ahead, enemy to the right", {1, 1, 4}, true, false},
      {"enemy behind a wall", {0, 1, 5}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    load("turret-range");
    const host::Object enemy = box("Enemy", c.enemy);
    if (c.wallAhead) box("Wall", {0, 1, 3});
    frame();
    untilShot(1.0, host::time::gameTime());
    EXPECT_EQ(component().Ammo, c.fires ? 14 : 15);
    EXPECT_EQ(count("TurretBullet"), c.fires ? 1 : 0);
    if (c.fires) {
      expectVec(turret().forward(), glm::normalize(enemy.position() - turret().position()));
    } else {
      expectVec(turret().forward(), {0, 0, 1});
      EXPECT_GT(component().ReadyToShoot, 0.9f) << "the timer keeps running";
    }
  }
}

// With no shot the search runs again in every frame: the frame after the wall goes, it fires.
TEST_F(TurretTest, ANonEnemyAheadHoldsFireUntilItGoes) {
  load("turret-range");
  box("Enemy", {1, 1, 4});
  host::Object wall = box("Wall", {0, 1, 3});
  frames(120);
  EXPECT_EQ(component().Ammo, 15);
  host::scene::removeNow(wall);
  frames(2);
  EXPECT_EQ(component().Ammo, 14);
}

// Every physics step blends 0.15 of the way back to the parent's rotation; a turret without a
// parent keeps its rotation and still fires.
TEST_F(TurretTest, BetweenShotsItEasesBackToItsStand) {
  load("turret-range");
  frame();
  turret().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  frames(3);  // at least one physics step of 0.02 game s
  const float afterOne = glm::degrees(std::acos(glm::clamp(turret().forward().z, -1.0f, 1.0f)));
  EXPECT_LT(afterOne, 90.0f * 0.86f);
  frames(120);
  expectVec(turret().forward(), {0, 0, 1}, 1e-3f);

  turret().setParent({});
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  turret().setRotation(turned);
  box("Enemy", {4, 1, 0});  // straight ahead of the turned turret
  frames(60);
  expectVec(turret().forward(), {1, 0, 0});
  EXPECT_LT(component().Ammo, 15);
}

// The 15th shot spends the turret: from the next frame on it empties the hand slot in every
// frame, whatever the player took, until it is removed a game second later.
TEST_F(TurretTest, ASpentTurretEmptiesTheHandSlotUntilItIsGone) {
  load("turret-range");
  box("Enemy", {0, 1, 4});
  host::Object taken = host::scene::create("Taken");
  frame();
  int shots = 0;
  while (component().Ammo > 0 && shots < 20) {
    game::Player::GameObjectOnHand = taken;
    untilShot(1.0, host::time::gameTime());
    EXPECT_EQ(game::Player::GameObjectOnHand, taken) << "an armed turret leaves the hand alone";
    ++shots;
  }
  EXPECT_EQ(shots, 15);
  EXPECT_EQ(count("TurretBullet"), 15);
  const host::Object spent = turret();
  const double lastShot = host::time::gameTime();
  int frames = 0;
  while (spent.alive() && frames < 300) {
    game::Player::GameObjectOnHand = taken;
    frame();
    ++frames;
    if (spent.alive()) {
      EXPECT_FALSE(game::Player::GameObjectOnHand) << frames;
    }
  }
  EXPECT_FALSE(spent.alive());
  EXPECT_NEAR(host::time::gameTime() - lastShot, 1.0 + 1.0 / 120, 1.0 / 120 + 1e-6);
  EXPECT_EQ(count("TurretBullet"), 15) << "no shot after the last";
}

}  // namespace
