// The guard on the real engine with the "enemy-range" scene (a kinematic player capsule at
// (0, 1, 0) with the main camera inside it): its first shot two game seconds after it appears,
// the shot's muzzle and push, the 8 m within which it faces the player (and fires only a gun of
// id 0), the 40 m ray along its own facing beyond that, and the contact handling it shares with
// the friendly character: one death, paid and counted once, by a bullet or a fast object.
#include "game/creatures/Guard.h"

#include <cmath>
#include <string>
#include <string_view>

#include "game/player/Player.h"
#include "game/world/Spawner.h"
#include "host/Physics.h"

#include "EnemyTestSupport.h"
#include "EngineInternals.h"
#include "GuardTestSupport.h"

namespace {

using game::Guard;
using guardtest::tagged;
using guardtest::touch;
using guardtest::withBody;
using playertest::expectVec;

class GuardTest : public enemytest::EnemyTest {};

Guard& guardOf(host::Object object) { return object.component<Guard>(); }

// Facing the player from 10 m: beyond the turning range, with the player in its line.
constexpr glm::vec3 kFacingPlayer10{0, 1, 10};

TEST_F(GuardTest, TheFirstShotComesTwoGameSecondsAfterTheGuardAppears) {
  load("enemy-range");
  host::Object guard = spawn("guard-Pistol", kFacingPlayer10, 180.0f);
  host::time::setTimeScale(0.5f);
  frame();
  const double firstFrame = host::time::gameTime();
  const Guard& g = guardOf(guard);
  EXPECT_EQ(g.pelaaja, host::scene::find("Player"));
  ASSERT_TRUE(g.HoldingObject);
  EXPECT_FALSE(g.HoldingObject.component<host::BoxCollider>().enabled());
  EXPECT_FALSE(g.HoldingObject.component<host::Rigidbody>().useGravity);

  while (count("GuardBullet") == 0 && host::time::gameTime() - firstFrame < 4.0) {
    EXPECT_FLOAT_EQ(host::time::timeScale(), 0.5f) << "nothing but a shot sets the scale";
    frame();
  }
  const double firstShotAt = host::time::gameTime();
  // The first frame already counted its own frame time.
  EXPECT_NEAR(firstShotAt - firstFrame, 2.0 - 0.5 / 120, 0.5 / 120 + 1e-6);
  EXPECT_EQ(count("GuardBullet"), 1);
  EXPECT_FLOAT_EQ(host::time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(g.timetoshoot, 0.0f);

  // Half a metre ahead of the gun, in the gun's rotation, pushed along the gun's axes (N).
  const host::Object gun = g.HoldingObject;
  const host::Object bullet = host::scene::find("GuardBullet");
  expectVec(gun.inverseTransformPoint(bullet.position()), {0, 0, 0.5f});
  const glm::quat turn = bullet.rotation() * glm::inverse(gun.rotation());
  EXPECT_NEAR(std::abs(turn.w), 1.0f, 1e-5f);
  const glm::vec3 f = testsupport::pendingForce(bullet.component<host::Rigidbody>());
  EXPECT_NEAR(glm::dot(f, gun.forward()), 90000.0f, 0.5f);
  EXPECT_NEAR(glm::dot(f, gun.up()), 1250.0f, 0.05f);
  const float spread = glm::dot(f, gun.right());
  EXPECT_NEAR(spread, std::round(spread), 0.05f) << "a whole number of newtons";
  EXPECT_GE(spread, -50.0f - 0.05f);
  EXPECT_LE(spread, 49.0f + 0.05f);

  // The next one two game seconds later.
  frame();
  host::time::setTimeScale(0.5f);
  while (count("GuardBullet") == 1 && host::time::gameTime() - firstShotAt < 4.0) frame();
  EXPECT_NEAR(host::time::gameTime() - firstShotAt, 2.0, 1.0 / 120 + 1e-6);
}

// Within 8 m every armed guard faces the main camera; only a gun of id 0 fires, though the ray
// of a turned guard sees the player. Beyond 8 m, or unarmed, it keeps facing away.
TEST_F(GuardTest, AGuardNearThePlayerTurnsToItAndOnlyAPistolFires) {
  struct Case {
    const char* name;
    float distance;  // m from the player, straight ahead of it
    bool turns;
    bool fires;
  };
  const Case cases[] = {
      {"guard-Pistol", 6.0f, true, true},    {"guard-Rifle", 6.0f, true, false},
      {"guard-Rifle", 8.0f, true, false},    {"guard-Rifle", 8.05f, false, false},
      {"guard-Unarmed", 6.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.distance));
    start();
    load("enemy-range");
    host::Object guard = spawn(c.name, {0, 1, c.distance});  // facing away from the player
    frames(2 * 120 + 60);                                    // 2.5 game seconds
    expectVec(guard.forward(), c.turns ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, 1));
    EXPECT_EQ(count("GuardBullet") > 0, c.fires);
  }
}

// Beyond the turning range the guard fires only when the player steps into its facing, up to
// 40 m from the ray's start a unit in front of it.
TEST_F(GuardTest, AFarGuardFiresOnlyAlongItsFacingWithinFortyMetres) {
  load("enemy-range");
  host::Object guard = spawn("guard-Pistol", {0, 1, 20}, 90.0f);  // facing +x
  frames(3 * 120);
  EXPECT_EQ(count("GuardBullet"), 0) << "the player stands off its line";
  expectVec(guard.forward(), {1, 0, 0});
  host::scene::find("Player").setPosition({11, 1, 20});
  frames(3);
  EXPECT_EQ(count("GuardBullet"), 1) << "the player stepped into its line";
  expectVec(guard.forward(), {1, 0, 0});

  struct Case {
    glm::vec3 player;  // the capsule's centre (radius 0.5 m); the ray starts at (1, 1, 20)
    bool fires;
  };
  const Case cases[] = {{{41.4f, 1, 20}, true},
                        {{41.6f, 1, 20}, false},
                        {{11, 1, 20.6f}, false},
                        {{11, 1, 20.4f}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player.x + c.player.z);
    start();
    load("enemy-range");
    host::scene::find("Player").setPosition(c.player);
    spawn("guard-Pistol", {0, 1, 20}, 90.0f);
    frames(3 * 120);
    EXPECT_EQ(count("GuardBullet") > 0, c.fires);
  }
}

// One contact on a fresh guard: a player bullet or an object tagged Item, Gun, Melee or Friendly
// moving at 0.4 m/s along any one axis kills it; nothing else does.
TEST_F(GuardTest, APlayerBulletOrAFastObjectKillsAGuardAndPays) {
  struct Case {
    const char* tag;
    glm::vec3 velocity;  // m/s; the bullet has no body
    bool dies;
    int enemyCount;  // Spawner::EnemyCount afterwards, from 3
  };
  const Case cases[] = {
      {"Bullet", {0, 0, 0}, true, 3},       {"Item", {0.4f, 0, 0}, true, 2},
      {"Gun", {0, -0.4f, 0}, true, 2},      {"Melee", {0, 0, 3}, true, 2},
      {"Friendly", {-0.5f, 0, 0}, true, 2}, {"Item", {0.39f, 0.39f, -0.39f}, false, 3},
      {"Friendly", {0, 0, 0}, false, 3},    {"Untagged", {0, 0, 5}, false, 3},
      {"EnemyBullet", {0, 0, 5}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " +
                 std::to_string(c.velocity.x + c.velocity.y + c.velocity.z));
    start();
    load("enemy-range");
    game::Spawner::EnemyCount = 3;
    host::Object guard = spawn("guard-Rifle", {0, 1, 20}, 30.0f);
    host::Object other = tagged("Other", c.tag);
    host::Rigidbody* body = std::string_view(c.tag) == "Bullet" ? nullptr : &withBody(other);
    frame();
    if (body) body->setVelocity(c.velocity);
    touch(guardOf(guard), other);
    EXPECT_EQ(guardOf(guard).dgame, c.dies);
    EXPECT_EQ(game::Player::Money, c.dies ? 5 : 0);
    EXPECT_EQ(game::Player::KillCount, c.dies ? 1 : 0);
    EXPECT_EQ(game::Spawner::EnemyCount, c.enemyCount);
    EXPECT_EQ(count("GuardRemains"), c.dies ? 1 : 0);
    if (body) {
      const bool pushed = c.dies;
      EXPECT_EQ(testsupport::pendingForce(*body),
                pushed ? -5.0f * guard.forward() : glm::vec3(0.0f));
    }
    frames(3);
    EXPECT_EQ(guard.alive(), !c.dies) << "removed 0.01 game seconds after its death";
    if (c.dies) {
      EXPECT_TRUE(other.alive()) << "the guard leaves the object alone";
    }
  }
}

// Between the death and the removal (long under slow time) more bullets and fast objects pay
// nothing and count nothing; a fast object is still pushed away every time.
TEST_F(GuardTest, HitsOnADeadGuardPayNothingButFastObjectsAreStillPushed) {
  load("enemy-range");
  game::Spawner::EnemyCount = 3;
  host::Object guard = spawn("guard-Rifle", {0, 1, 20}, 30.0f);
  host::Object item = tagged("Thrown", "Item");
  host::Rigidbody& body = withBody(item);
  frame();
  host::time::setTimeScale(0.05f);
  frame();
  Guard& g = guardOf(guard);
  touch(g, tagged("Shot", "Bullet"));
  ASSERT_TRUE(g.dgame);
  int frames = 0;
  while (guard.alive() && frames < 100) {
    SCOPED_TRACE(frames);
    touch(g, tagged("Shot", "Bullet"));
    body.setVelocity({0, 0, 2});
    const glm::vec3 before = testsupport::pendingForce(body);  // pushes sum up to the next step
    touch(g, item);
    expectVec(testsupport::pendingForce(body) - before, -5.0f * guard.forward());
    EXPECT_EQ(game::Player::Money, 5);
    EXPECT_EQ(game::Player::KillCount, 1);
    EXPECT_EQ(game::Spawner::EnemyCount, 3) << "the bullet's kill leaves the count alone";
    EXPECT_EQ(count("GuardRemains"), 1);
    frame();
    ++frames;
  }
  EXPECT_GE(frames, 20) << "0.01 game s at a scale of 0.05 is 24 frames of 1/120 s";
  EXPECT_FALSE(guard.alive());
}

}  // namespace
