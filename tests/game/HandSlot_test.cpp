// The hand slot on the real engine with the fixture scene "hand-slot": one object of every kind
// the pick-up ray knows waits behind the player, and a test moves the one it needs 4 units in
// front of the camera (the ray runs from 1 to 7 units ahead). Pick-up of the holdable kinds,
// use of the on-the-spot kinds, throwing, the gun that stays, the hold pose and the captions.
#include <string>
#include <string_view>

#include "game/creatures/Kurkkumopo.h"
#include "game/shared/VectorMath.h"
#include "game/world/Gun.h"
#include "game/world/Spawner.h"
#include "host/Audio.h"

#include "PlayerTestSupport.h"

namespace {

using game::Player;

using playertest::expectVec;

class HandSlotTest : public playertest::HandSceneTest {
 protected:
  host::Object inFront(std::string_view name) {
    host::Object object = named(name);
    const host::Object view = player().Cam->object();
    object.setPosition(view.position() + 4.0f * view.forward());
    return object;
  }
  host::Object view() { return player().Cam->object(); }
};

bool colliderOn(host::Object object) { return object.component<host::BoxCollider>().enabled(); }
bool gravityOn(host::Object object) { return object.component<host::Rigidbody>().useGravity; }

// The four holdable kinds enter the hand, lose their collider and gravity, and the same frame's
// hold pose moves them toward the view.
TEST_F(HandSlotTest, PicksUpEachHoldableKind) {
  for (const char* name : {"Crate", "Pistol", "Bat", "Critter"}) {
    SCOPED_TRACE(name);
    Player::GameObjectOnHand = {};
    host::Object object = inFront(name);
    frame();  // the collider is in the world before the press
    tapFrame("Fire1");
    EXPECT_EQ(Player::GameObjectOnHand, object);
    frame();  // carried from the next frame's step 12 on
    EXPECT_FALSE(colliderOn(object));
    EXPECT_FALSE(gravityOn(object));
    EXPECT_EQ(object.component<host::Rigidbody>().velocity(), glm::vec3(0.0f));
  }
}

// A gun becomes ready a tenth of a game second before its delay, and sits at its own offsets
// with the hand's rotation.
TEST_F(HandSlotTest, AGunIsReadyATenthOfASecondAfterThePickUp) {
  host::Object pistol = inFront("Pistol");
  frame();
  tapFrame("Fire1");
  const Player& p = player();
  EXPECT_NEAR(p.ReadyToShoot, 0.2f - 0.1f, 1e-6f);
  const host::Object cam = view();
  expectVec(pistol.position(),
            cam.position() + 1.0f * cam.forward() + 0.2f * cam.right() - 0.2f * cam.up());
  const glm::quat hand = p.Hand.rotation();
  EXPECT_NEAR(std::abs(glm::dot(pistol.rotation(), hand)), 1.0f, 1e-5f);
}

// An item moves 0.6 of the spherical way toward 3 units ahead each frame, and turns half way to
// the hand's rotation; a melee weapon aims at its side spot.
TEST_F(HandSlotTest, HeldItemsFollowTheViewByFixedFractions) {
  host::Object crate = named("Crate");
  Player::GameObjectOnHand = crate;
  const glm::vec3 from = crate.position();
  const glm::quat turnedFrom = crate.rotation();
  frame();
  const host::Object cam = view();
  expectVec(crate.position(),
            game::vecmath::slerpPosition(from, cam.position() + 3.0f * cam.forward(), 0.6f));
  const glm::quat expected =
      game::vecmath::nlerpRotation(turnedFrom, player().Hand.rotation(), 0.5f);
  EXPECT_NEAR(std::abs(glm::dot(crate.rotation(), expected)), 1.0f, 1e-5f);

  host::Object bat = named("Bat");
  Player::GameObjectOnHand = bat;
  player().ReadyToShoot = 5.0f;  // no swing
  const glm::vec3 batFrom = bat.position();
  frame();
  const glm::vec3 side =
      cam.position() + 2.5f * cam.forward() + 0.3f * cam.right() - 0.8f * cam.up();
  expectVec(bat.position(), game::vecmath::slerpPosition(batFrom, side, 0.6f));
}

// Health, mushroom, money and sounding objects are used where they lie and never enter the hand.
TEST_F(HandSlotTest, OnTheSpotKindsAreUsedAndTheHandStaysEmpty) {
  // Health: 95 becomes 110 for the rest of the frame; the next frame shows it, then caps it.
  Player::Hp = 95;
  host::Object medkit = inFront("Medkit");
  frame();
  tapFrame("Fire1");
  EXPECT_EQ(Player::Hp, 110.0f);
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_FALSE(medkit.alive());
  frame();
  EXPECT_EQ(player().HealthText->text, "110");
  EXPECT_EQ(Player::Hp, 100.0f);
  frame();
  EXPECT_EQ(player().HealthText->text, "100");

  // Money pays the coin's amount.
  Player::Money = 3;
  host::Object coin = inFront("Coin");
  frame();
  tapFrame("Fire1");
  EXPECT_EQ(Player::Money, 10);
  EXPECT_FALSE(coin.alive());

  // A sounding object plays its own sound and stays.
  host::Object bell = inFront("Bell");
  frame();
  tapFrame("Fire1");
  EXPECT_TRUE(bell.component<host::AudioSource>().isPlaying());
  EXPECT_TRUE(bell.alive());
  bell.setPosition({9.0f, 1.8f, -15.0f});
  // A mushroom of height 2 lifts the player twice by 2.
  host::Object mushroom = inFront("Mushroom");
  frame();
  const float before = playerObject().position().y;
  tapFrame("Fire1");
  EXPECT_NEAR(playerObject().position().y - before, 4.0f, 1e-4f);
  EXPECT_FALSE(mushroom.alive());

  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
}

TEST_F(HandSlotTest, APressWithNothingInReachOrAFullHandPicksNothingUp) {
  host::Object crate = named("Crate");
  tapFrame("Fire1");
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  Player::GameObjectOnHand = crate;
  inFront("Bat");
  frame();
  tapFrame("Fire1");
  EXPECT_EQ(Player::GameObjectOnHand, crate);
}

// An item goes while Fire2 is held, so one picked up with Fire2 already down leaves in the next
// frame; a melee weapon needs a fresh press.
TEST_F(HandSlotTest, ItemsGoWhileThrowIsHeldMeleeOnlyOnAFreshPress) {
  hold("Fire2");
  host::Object crate = inFront("Crate");
  frame();
  tapFrame("Fire1");
  ASSERT_EQ(Player::GameObjectOnHand, crate);
  frame();
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_TRUE(colliderOn(crate));
  EXPECT_TRUE(gravityOn(crate));
  // The push acts in the next physics step (slow time makes that some frames later): 70000 N ×
  // 0.02 s ÷ 2 kg along the view, less a step of gravity.
  for (int n = 0; n < 100 && crate.component<host::Rigidbody>().velocity().z == 0.0f; ++n) frame();
  EXPECT_NEAR(crate.component<host::Rigidbody>().velocity().z, 700.0f, 1.0f);

  host::Object bat = inFront("Bat");
  frame();
  tapFrame("Fire1");
  ASSERT_EQ(Player::GameObjectOnHand, bat);
  frames(3);
  EXPECT_EQ(Player::GameObjectOnHand, bat) << "Fire2 was already down";
  release("Fire2");
  frame();
  tapFrame("Fire2");
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_TRUE(colliderOn(bat));
  EXPECT_TRUE(gravityOn(bat));
}

// A gun of an unknown kind neither fires nor leaves; pressing fire still wakes the spawners.
TEST_F(HandSlotTest, AGunWithIdThreeStaysInTheHand) {
  host::Object pistol = named("Pistol");
  game::Gun& gun = pistol.component<game::Gun>();
  gun.id = 3;
  Player::GameObjectOnHand = pistol;
  player().ReadyToShoot = 10.0f;
  game::Spawner::SPAWN = false;
  tapFrame("Fire1");
  EXPECT_EQ(gun.ammo, 5);
  EXPECT_TRUE(game::Spawner::SPAWN);
  hold("Fire2");
  frames(3);
  EXPECT_EQ(Player::GameObjectOnHand, pistol);
  EXPECT_FALSE(colliderOn(pistol));
}

// A carried creature is told so, sits at the side spot with the hand's angles, and sets the
// walking speed; thrown, it hears about it first.
TEST_F(HandSlotTest, ACreatureIsCarriedAtTheSideAndThrownWithItsOwnCall) {
  host::Object critter = named("Critter");
  game::Kurkkumopo& creature = critter.component<game::Kurkkumopo>();
  Player::GameObjectOnHand = critter;
  frame();
  EXPECT_TRUE(creature.onhand);
  EXPECT_FLOAT_EQ(motor().walkSpeed, 6.0f);
  const host::Object cam = view();
  expectVec(critter.position(),
            cam.position() + 2.5f * cam.forward() + 0.3f * cam.right() - 0.8f * cam.up());
  hold("Fire2");
  frame();
  EXPECT_FALSE(creature.onhand) << "Fire2() clears the flag after step 12 set it";
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_TRUE(colliderOn(critter));
}

// What each hand shows: a set value, or the one left from before ("kept").
TEST_F(HandSlotTest, CaptionsAndDisplaysFollowTheHand) {
  struct Case {
    const char* held;  // object name, or nullptr for an empty hand
    const char* mobileThrow;
    const char* mobileFire;  // nullptr: not checked (the prompt writes it with an empty hand)
    const char* ammo;
    float walkSpeed;
    float fieldOfView;
  };
  const Case cases[] = {
      {nullptr, "", nullptr, "", 15.0f, 60.0f},
      {"Crate", "THROW", "kept", "kept", 99.0f, 33.0f},
      {"Pistol", "THROW", "SHOOT", "5", 7.0f, 33.0f},
      {"Bat", "THROW", "", "kept", 99.0f, 33.0f},
      {"Critter", "THROW", "kept", "kept", 6.0f, 33.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held ? c.held : "empty");
    Player& p = player();
    p.MobileThrow->text = p.MobileFire->text = p.AmmoText->text = "kept";
    motor().walkSpeed = 99.0f;
    p.Cam->fieldOfView = 33.0f;
    Player::GameObjectOnHand = c.held ? named(c.held) : host::Object{};
    frame();
    EXPECT_EQ(p.MobileThrow->text, c.mobileThrow);
    if (c.mobileFire) {
      EXPECT_EQ(p.MobileFire->text, c.mobileFire);
    }
    EXPECT_EQ(p.AmmoText->text, c.ammo);
    EXPECT_FLOAT_EQ(motor().walkSpeed, c.walkSpeed);
    EXPECT_FLOAT_EQ(p.Cam->fieldOfView, c.fieldOfView);
  }
}

}  // namespace
