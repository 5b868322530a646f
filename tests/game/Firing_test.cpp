// Guns and melee hits on the real engine with the fixture scene "hand-slot": the held pistol's
// three firing patterns with ammunition and the cooldown, the spawner switch, and the punch and
// the melee strike against a target tagged "Enemy" (its Enemy component disabled, so only its
// health moves).
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "game/creatures/Enemy.h"
#include "game/world/Gun.h"
#include "game/world/Spawner.h"
#include "host/Animator.h"
#include "host/Scene.h"

#include "EngineInternals.h"
#include "PlayerTestSupport.h"

namespace {

using game::Player;

class FiringTest : public playertest::HandSceneTest {
 protected:
  // The pistol in the hand as the given kind, ready to fire.
  game::Gun& holdGun(int id, int ammo, float delay) {
    host::Object pistol = named("Pistol");
    game::Gun& gun = pistol.component<game::Gun>();
    gun.id = id;
    gun.ammo = ammo;
    gun.maxreadytoshoot = delay;
    Player::GameObjectOnHand = pistol;
    player().ReadyToShoot = delay;
    return gun;
  }
  // The enemy target with its near face `distance` units ahead of the camera.
  game::Enemy& targetAt(float distance) {
    host::Object dummy = named("Dummy");
    const host::Object view = player().Cam->object();
    dummy.setPosition(view.position() + (distance + 0.5f) * view.forward());
    return dummy.component<game::Enemy>();
  }
  // A fresh press of Fire1: a frame with it up, then the frame it goes down in.
  void press() {
    frame();
    tapFrame("Fire1");
  }
  std::vector<host::Object> bulletObjects() {
    const engine::ObjectTable& objects = engine().objects();
    std::vector<host::Object> found;
    for (std::uint32_t index : objects.roots()) {
      const engine::ObjectData& data = objects.slot(index);
      if (data.alive && data.realm == engine::Realm::Scene && data.name == "PlayerBullet")
        found.push_back(host::Object::fromSlot(index, data.generation));
    }
    return found;
  }
  int bullets() {
    const engine::ObjectTable& objects = engine().objects();
    int n = 0;
    for (std::uint32_t index : objects.roots()) {
      const engine::ObjectData& data = objects.slot(index);
      if (data.alive && data.realm == engine::Realm::Scene && data.name == "PlayerBullet") ++n;
    }
    return n;
  }
};

// Held fire shoots at most once a frame: a frame fires exactly when the cooldown, grown by that
// frame's game time, has reached the delay, and the shot sets it back to 0 without carrying the
// excess over. At 0.96 × 1/120 game seconds a frame, a 0.03 s delay takes 4 frames, not 3.75.
TEST_F(FiringTest, AnAutomaticGunFiresOnTheFirstFrameAtOrAfterItsDelay) {
  game::Gun& gun = holdGun(1, 100, 0.03f);
  hold("Fire1");
  int shots = 0, lastShot = 0;
  for (int n = 1; n <= 40; ++n) {
    const float before = player().ReadyToShoot;
    const int ammoBefore = gun.ammo;
    frame();
    const float grown = before + host::time::frameTime();
    const int fired = ammoBefore - gun.ammo;
    ASSERT_LE(fired, 1) << "frame " << n;
    EXPECT_EQ(fired == 1, grown >= 0.03f) << "frame " << n;
    EXPECT_EQ(player().ReadyToShoot, fired ? 0.0f : grown) << "frame " << n;
    if (fired) {
      if (shots > 0 && n > 2) {
        EXPECT_EQ(n - lastShot, 4) << "frame " << n;
      }
      ++shots;
      lastShot = n;
    }
  }
  EXPECT_EQ(bullets(), shots);
  EXPECT_GE(shots, 9);
}

// The display shows the count before the frame's shot; an empty gun leaves with the next press,
// which fires nothing, and the same press reaches the empty hand's pick-up.
TEST_F(FiringTest, TheLastRoundShowsOneThenZeroAndTheNextPressThrowsTheGun) {
  game::Gun& gun = holdGun(0, 1, 0.2f);
  host::Object pistol = named("Pistol");
  game::Spawner::SPAWN = false;
  press();
  EXPECT_EQ(gun.ammo, 0);
  EXPECT_EQ(bullets(), 1);
  EXPECT_EQ(player().AmmoText->text, "1");
  EXPECT_TRUE(game::Spawner::SPAWN);
  EXPECT_EQ(player().ReadyToShoot, 0.0f);
  frame();
  EXPECT_EQ(player().AmmoText->text, "0");
  player().ReadyToShoot = 10.0f;
  press();
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_EQ(bullets(), 1);
  EXPECT_TRUE(pistol.component<host::BoxCollider>().enabled());
}

// One round buys a volley of seven; the delay gates the presses.
TEST_F(FiringTest, ASpreadGunWithThreeRoundsFiresThreeVolleysOfSeven) {
  game::Gun& gun = holdGun(2, 3, 0.2f);
  for (int volley = 1; volley <= 3; ++volley) {
    press();
    EXPECT_EQ(bullets(), 7 * volley);
    press();  // within the delay (two frames of slow time): nothing
    EXPECT_EQ(bullets(), 7 * volley);
    player().ReadyToShoot = 0.2f;
  }
  EXPECT_EQ(gun.ammo, 0);
  press();
  EXPECT_EQ(bullets(), 21);
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
}

// Each pellet of a volley, in the camera's right and up directions from one unit ahead of it,
// and its push in the gun's forward and right directions; the random lifts within their ranges.
// The gun is turned away from the view so that the two frames cannot be mixed up.
TEST_F(FiringTest, TheSpreadVolleyFollowsItsTable) {
  holdGun(2, 1, 0.2f);
  host::Object pistol = named("Pistol");
  frame();
  player().Hand.setEulerAngles({0.0f, 30.0f, 0.0f});
  frame();  // the hold pose turns the gun like the hand
  pistol.setEulerAngles({0.0f, 30.0f, 0.0f});
  tapFrame("Fire1");
  const std::vector<host::Object> pellets = bulletObjects();
  ASSERT_EQ(pellets.size(), 7u);
  const host::Object cam = player().Cam->object();
  const glm::vec3 p = cam.position() + cam.forward();
  const glm::vec3 f = pistol.forward(), s = pistol.right();
  struct Expect {
    float right, upLow, upHigh;  // m
    float forward, side;         // N
  };
  const Expect table[] = {
      {0.0f, 0.0f, 0.0f, 70000, 0},      {-0.01f, 0.0f, 0.0f, 70000, -5000},
      {0.01f, 0.0f, 0.0f, 70000, 5000},  {-0.005f, 0.1f, 0.2f, 90000, -2500},
      {0.005f, 0.1f, 0.2f, 90000, 2500}, {-0.005f, -0.2f, -0.1f, 90000, -2500},
      {0.005f, 0.0f, 0.1f, 90000, 2500},
  };
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(testing::Message() << "pellet " << i + 1);
    const glm::vec3 offset = pellets[i].position() - p;
    EXPECT_NEAR(glm::dot(offset, cam.right()), table[i].right, 1e-4f);
    const float up = glm::dot(offset, cam.up());
    EXPECT_GE(up, table[i].upLow - 1e-4f);
    EXPECT_LE(up, table[i].upHigh + 1e-4f);
    EXPECT_NEAR(glm::dot(offset, cam.forward()), 0.0f, 1e-4f);
    const glm::vec3 force = testsupport::pendingForce(pellets[i].component<host::Rigidbody>());
    EXPECT_NEAR(glm::dot(force, f), table[i].forward, 1.0f);
    EXPECT_NEAR(glm::dot(force, s), table[i].side, 1.0f);
    EXPECT_NEAR(glm::dot(force, pistol.up()), 0.0f, 1.0f);
    EXPECT_NEAR(std::abs(glm::dot(pellets[i].rotation(), pistol.rotation())), 1.0f, 1e-5f);
  }
}

// A single-shot gun wants a fresh press: holding fire shoots once.
TEST_F(FiringTest, ASingleShotGunFiresOncePerPress) {
  game::Gun& gun = holdGun(0, 5, 0.01f);
  hold("Fire1");
  frames(10);
  EXPECT_EQ(gun.ammo, 4);
  EXPECT_EQ(bullets(), 1);
}

// The punch reaches 6 units from the camera, the melee strike 8.
TEST_F(FiringTest, APunchAtSixAndAHalfUnitsMissesAMeleeStrikeHits) {
  game::Enemy& enemy = targetAt(6.5f);
  frames(2);
  player().ReadyToShoot = 1.0f;
  press();
  EXPECT_EQ(enemy.enemyhp, 10.0f);
  EXPECT_GT(player().ReadyToShoot, 1.0f) << "a miss keeps the cooldown counting";

  Player::GameObjectOnHand = named("Bat");
  press();
  EXPECT_EQ(enemy.enemyhp, 6.0f);
  EXPECT_EQ(player().ReadyToShoot, 0.0f);
  // The swing: while the cooldown is short the weapon tilts 5 degrees a frame about its x axis.
  host::Object bat = named("Bat");
  const float tilt = bat.eulerAngles().x;
  frame();
  EXPECT_NEAR(std::remainder(bat.eulerAngles().x - tilt, 360.0f), 5.0f, 1e-3f);
}

// A hit blocks the next punch for half a game second; a miss can be repeated at once.
TEST_F(FiringTest, AHitBlocksTheNextPunchForHalfAGameSecond) {
  game::Enemy& enemy = targetAt(3.0f);
  frames(2);
  player().ReadyToShoot = 0.5f;
  press();
  ASSERT_EQ(enemy.enemyhp, 8.5f);
  int blocked = 0;
  // Two frames of at most 1/120 game seconds each before the next press.
  while (player().ReadyToShoot + 0.02f < 0.5f) {
    press();
    ASSERT_EQ(enemy.enemyhp, 8.5f) << "after " << blocked << " blocked frames";
    ++blocked;
  }
  EXPECT_GT(blocked, 0);
  player().ReadyToShoot = 0.5f;
  press();
  EXPECT_EQ(enemy.enemyhp, 7.0f);
}

// An empty hand's punch swings the fists in the view, hit or miss; a melee strike does not, and
// a camera without fists punches all the same.
TEST_F(FiringTest, APunchSwingsTheFistsInTheViewHitOrMiss) {
  const host::AnimatorParameter punch{"Punch"};
  game::Enemy& enemy = targetAt(6.5f);
  frames(2);
  player().ReadyToShoot = 1.0f;
  press();
  EXPECT_EQ(enemy.enemyhp, 10.0f) << "no fists: the punch is thrown as before";

  host::Object fists = host::scene::create("Fists");
  fists.setParent(player().Cam->object(), false);
  host::Animator& animator = fists.addComponent<host::Animator>();
  animator.controller = host::Asset("characters/fists.controller.json");  // before its first use
  frame();
  ASSERT_TRUE(animator.hasController());
  press();
  EXPECT_TRUE(animator.getBool(punch)) << "a miss swings";
  animator.resetTrigger(punch);
  targetAt(3.0f);
  frames(2);
  press();
  EXPECT_EQ(enemy.enemyhp, 8.5f);
  EXPECT_TRUE(animator.getBool(punch)) << "a hit swings";
  animator.resetTrigger(punch);
  Player::GameObjectOnHand = named("Bat");
  player().ReadyToShoot = 1.0f;
  press();
  EXPECT_EQ(enemy.enemyhp, 4.5f);
  EXPECT_FALSE(animator.getBool(punch)) << "a bat strikes without fists";
}

// Only bare hands punch and only a melee weapon strikes.
TEST_F(FiringTest, AGunOrAnItemInTheHandNeverStrikes) {
  game::Enemy& enemy = targetAt(3.0f);
  for (const char* name : {"Crate", "Critter"}) {
    SCOPED_TRACE(name);
    Player::GameObjectOnHand = named(name);
    player().ReadyToShoot = 1.0f;
    press();
    EXPECT_EQ(enemy.enemyhp, 10.0f);
  }
  // An empty gun leaves with the press in the hand slot's step, and the punch of the same frame
  // then finds an empty hand.
  holdGun(0, 0, 0.2f);
  player().ReadyToShoot = 1.0f;
  press();
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_EQ(enemy.enemyhp, 8.5f);
  // A loaded gun shoots instead of punching.
  holdGun(0, 5, 0.2f);
  player().ReadyToShoot = 1.0f;
  press();
  EXPECT_EQ(enemy.enemyhp, 8.5f) << "a loaded gun shoots and does not punch";
}

}  // namespace
