// A creature on the real engine: the first carried frame only starts the looping voice, kind 2
// heals 0.025 per frame whatever the frame's length and past 100, kind 7 lifts the player along
// its own up axis for the first game second of each carry, the throw sound, and the 10 health an
// enemy loses to a touch unless the creature may not attack.
#include <string>

#include "game/player/Player.h"
#include "host/Audio.h"
#include "host/Time.h"

#include "CreatureTestSupport.h"

namespace {

using creaturetest::CreatureTest;
using creaturetest::kurkkumopoOf;
using game::Kurkkumopo;
using game::Player;

constexpr glm::vec3 kAside{0, 0, -10};  // away from the pentagram and the enemy

// A frame of carrying, as the hand slot marks it.
class CarryTest : public CreatureTest {
 protected:
  void carryFrame(Kurkkumopo& k) {
    k.onhand = true;
    frame();
  }
};

TEST_F(CarryTest, TheFirstCarriedFrameOnlyStartsTheLoopThenKindTwoHealsPerFrame) {
  begin();
  Kurkkumopo& k = kurkkumopoOf(creature(2, kAside));
  frame();
  Player::Hp = 99.0f;
  carryFrame(k);
  host::AudioSource& voice = *k.audioSource;
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_TRUE(voice.loop);
  EXPECT_EQ(voice.clip, k.audioClips.at(0));
  EXPECT_EQ(Player::Hp, 99.0f) << "no healing before the voice plays";

  carryFrame(k);
  EXPECT_FLOAT_EQ(Player::Hp, 99.025f);
  // Per frame, not per second: a slowed frame heals as much, and nothing caps it here.
  host::time::setTimeScale(0.1f);
  for (int i = 0; i < 59; ++i) carryFrame(k);
  EXPECT_NEAR(Player::Hp, 99.0f + 60 * 0.025f, 1e-3f);

  k.onhand = false;  // set down: it no longer heals
  frames(5);
  EXPECT_NEAR(Player::Hp, 100.5f, 1e-3f);
}

TEST_F(CarryTest, ThrowingStopsTheLoopAndPlaysTheThrowSound) {
  begin();
  Kurkkumopo& k = kurkkumopoOf(creature(0, kAside));
  frame();
  carryFrame(k);
  carryFrame(k);
  k.Fire2();
  host::AudioSource& voice = *k.audioSource;
  EXPECT_FALSE(k.onhand);
  EXPECT_FALSE(voice.loop);
  EXPECT_EQ(voice.clip, k.audioClips.at(1));
  EXPECT_TRUE(voice.isPlaying());
  frames(30);  // the throw sound is 0.05 s long
  EXPECT_FALSE(voice.isPlaying()) << "the throw sound does not loop";
}

TEST_F(CarryTest, KindSevenLiftsThePlayerAlongItsUpAxisForTheFirstSecondOfEachCarry) {
  begin();
  host::Object object = creature(7, kAside);
  // Rolled a quarter turn: its up axis is the world's −x, so the lift cannot be world up.
  object.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  Kurkkumopo& k = kurkkumopoOf(object);
  frame();
  const host::Object player = host::scene::find("Player");
  const glm::vec3 start = player.position();
  const glm::vec3 up = object.up();
  ASSERT_NEAR(up.x, -1.0f, 1e-5f);

  carryFrame(k);
  EXPECT_EQ(player.position(), start) << "the first frame only starts the voice";
  // 1 s at 120 frames a second: 119 lifting frames of 20/120 units (the last frame's sum of
  // frame times may land either side of 1 s in floating point).
  for (int i = 0; i < 130; ++i) carryFrame(k);
  const float lifted = glm::dot(player.position() - start, up);
  EXPECT_NEAR(lifted, 20.0f * 119 / 120, 20.0f / 120 + 1e-3f);
  EXPECT_NEAR(glm::length(player.position() - start - lifted * up), 0.0f, 1e-3f);
  const glm::vec3 afterSecond = player.position();
  for (int i = 0; i < 30; ++i) carryFrame(k);
  EXPECT_EQ(player.position(), afterSecond) << "past the first second it lifts no more";

  // Thrown and taken up again once the throw sound is over: a new second of lifting.
  k.Fire2();
  frames(30);
  EXPECT_EQ(k.OnHandTime, 0.0f);
  carryFrame(k);  // the voice starts again
  for (int i = 0; i < 60; ++i) carryFrame(k);
  EXPECT_NEAR(glm::dot(player.position() - afterSecond, up), 20.0f * 60 / 120, 1e-2f);
}

TEST_F(CreatureTest, TouchingAnEnemyCostsItTenHealthUnlessTheCreatureMayNotAttack) {
  for (bool canattack : {true, false}) {
    SCOPED_TRACE(canattack ? "may attack" : "may not attack");
    start();
    begin();
    game::Enemy& enemy = host::scene::find("Enemy").component<game::Enemy>();
    const float before = enemy.enemyhp;
    // Set down gently on the enemy's top face (y 1): a slow touch still hurts.
    host::Object object = creature(0, {-10, 1.202f, 0});
    kurkkumopoOf(object).canattack = canattack;
    object.component<host::Rigidbody>().useGravity = true;
    frames(60);
    EXPECT_NEAR(object.position().y, 1.2f, 0.02f) << "it came to rest on the enemy";
    EXPECT_EQ(enemy.enemyhp, canattack ? before - 10.0f : before);
  }
}

}  // namespace
