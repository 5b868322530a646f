// Guns lying in the world: durability lost to decay, to the player's bullets and to hard hits
// on enemies, and the first-frame rule that lets guns pass through the player.
#include "game/world/Gun.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/Physics.h"
#include "host/Scene.h"

#include "PlayerTestSupport.h"

namespace {

using game::Gun;

class GunTest : public playertest::PlayerTest {
 protected:
  Gun& gun(std::string_view name) { return host::scene::find(name).component<Gun>(); }
  // Frames until `seconds` of game time have passed since the engine started (time scale 1:
  // no player slows it here).
  void runUntil(double seconds) {
    while (engine().clock().gameTime < seconds) frame();
  }
};

TEST(GunFields, StartAsAGunTemplateWithoutValues) {
  const Gun gun;
  EXPECT_EQ(gun.id, 0);
  EXPECT_EQ(gun.ammo, 0);
  EXPECT_EQ(gun.hp, 1.0f);
  EXPECT_EQ(gun.maxreadytoshoot, 1.0f);
  EXPECT_EQ(gun.movementspeed, 10.0f);
  EXPECT_FALSE(gun.DestroyBool);
}

// Each decay second takes 0.1 in single precision: from 1 the tenth loss goes just below 0,
// from 0.5 five losses leave a tiny positive remainder and the sixth ends the gun.
TEST_F(GunTest, DecayEndsTheGunAfterTheLastSecondThatTakesItToZero) {
  const struct {
    float hp;
    int chains;       // decay routines running at once
    double lastSafe;  // game s: still there, with 0 < hp < hpBelow
    float hpBelow;
    double gone;  // game s: removed
  } cases[] = {{1.0f, 1, 9.9, 0.11f, 10.1}, {0.5f, 1, 5.9, 1e-6f, 6.1}, {1.0f, 2, 4.9, 0.21f, 5.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hp " << c.hp << ", " << c.chains << " chains");
    start({});
    load("gun-decay");
    Gun& decaying = gun("DecayingGun");
    const host::Object object = decaying.object();
    decaying.hp = c.hp;
    // The gun starts one chain itself (DestroyBool); an enemy dropping it would start another.
    for (int i = 1; i < c.chains; ++i) decaying.startRoutine(decaying.enumerator());
    runUntil(c.lastSafe);
    ASSERT_TRUE(object.alive());
    EXPECT_GT(decaying.hp, 0.0f);
    EXPECT_LT(decaying.hp, c.hpBelow);
    runUntil(c.gone);
    EXPECT_FALSE(object.alive());
  }
}

TEST_F(GunTest, WithoutDestroyBoolAGunNeverDecays) {
  load("gun-decay");
  gun("DecayingGun").DestroyBool = false;
  runUntil(3.0);
  EXPECT_EQ(gun("DecayingGun").hp, 1.0f);
}

TEST_F(GunTest, APlayerBulletRemovesGunAndBullet) {
  load("gun-contacts");
  frame();
  const host::Object resting = host::scene::find("RestingGun");
  const host::Object bullet = host::scene::instantiate(
      host::scene::findTemplate("PlayerBullet"), glm::vec3(0, 1.5f, 0), glm::quat(1, 0, 0, 0));
  bullet.component<host::Rigidbody>().setVelocity({0, -3, 0});
  for (int i = 0; i < 120 && resting.alive(); ++i) frame();
  EXPECT_FALSE(resting.alive());
  EXPECT_FALSE(bullet.alive());
}

TEST_F(GunTest, ASlowTouchCostsNothingAndAHardHitHalfTheDurability) {
  const struct {
    float hp;
    bool survives;
  } cases[] = {{1.0f, true}, {0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hp " << c.hp);
    start({});
    load("gun-contacts");
    Gun& thrown = gun("ThrownGun");
    const host::Object thrownObject = thrown.object();
    thrown.hp = c.hp;
    // Frictionless, it keeps its sideways speed when it lands on the enemy.
    thrownObject.component<host::Rigidbody>().setVelocity({3, 0, 0});
    frames(60);
    // Settled on an enemy since the first step, the resting gun never lost anything.
    EXPECT_EQ(gun("RestingGun").hp, 1.0f);
    EXPECT_EQ(thrownObject.alive(), c.survives);
    if (c.survives) {
      EXPECT_EQ(thrown.hp, 0.5f);
    }
  }
}

TEST_F(GunTest, GunsPassThroughThePlayerButNotThroughOtherColliders) {
  load("gun-player");
  frames(180);
  EXPECT_NEAR(host::scene::find("FallingGun").position().y, 0.1f, 0.05f);  // on the floor
  EXPECT_NEAR(host::scene::find("OtherGun").position().y, 1.1f, 0.05f);    // on the crate
}

}  // namespace
