// Player contacts and the marker components on the real engine: enemy bullets (the fixture
// template "contact-EnemyBullet") copied overlapping the player of the scene "player", and the
// player's bullet ("contact-PlayerBullet") copied against the untagged wall and the "Item" crate
// of the scene "contact-bullet", with a probe component recording when the contact came.
#include <string>

#include "game/world/Markers.h"

#include "PlayerTestSupport.h"

namespace {

using game::Player;
using playertest::PlayerTest;

// The game and real time of a probe's first contact; kept outside the probe, which goes with
// its object.
struct ContactTimes {
  double gameAt = -1.0;
  double realAt = -1.0;
};
ContactTimes probeTimes;

class ContactProbe : public host::Component {
 public:
  void onContact(const host::Contact&) override {
    if (probeTimes.gameAt >= 0.0) return;
    probeTimes = {host::time::gameTime(), host::time::realTime()};
  }
};

host::Object copyAt(std::string_view templateName, glm::vec3 position) {
  return host::scene::instantiate(host::scene::findTemplate(templateName), position,
                                  glm::quat(1, 0, 0, 0));
}

class PlayerContactsTest : public PlayerTest {
 protected:
  // Frames at full speed until at least one physics step has run.
  void stepPhysics() {
    for (int i = 0; i < 4; ++i) {
      host::time::setTimeScale(1.0f);
      frame();
    }
  }
};

TEST_F(PlayerContactsTest, TwoEnemyBulletsInOneStepCostTwoAndAreGone) {
  load("player");
  stepPhysics();
  ASSERT_EQ(Player::Hp, 100.0f);
  // Both overlap the player's capsule (radius 0.5 about x = z = 0), so both touch it in the
  // next physics step.
  const host::Object first = copyAt("contact-EnemyBullet", {0.52f, 1.2f, 0.0f});
  const host::Object second = copyAt("contact-EnemyBullet", {-0.52f, 0.8f, 0.0f});
  stepPhysics();
  EXPECT_EQ(Player::Hp, 98.0f);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  stepPhysics();
  EXPECT_EQ(Player::Hp, 98.0f);  // the floor and nothing else touches it since
}

TEST_F(PlayerContactsTest, OtherObjectsTouchingThePlayerCostNothing) {
  load("player");
  stepPhysics();
  const host::Object bullet = copyAt("contact-PlayerBullet", {0.52f, 1.2f, 0.0f});
  stepPhysics();
  EXPECT_EQ(Player::Hp, 100.0f);
  EXPECT_TRUE(bullet);
}

// At a time scale of 0.1 the 0.01 game seconds are 0.1 real seconds (12 frames of 1/120 s).
TEST_F(PlayerContactsTest, APlayerBulletOnAnUntaggedWallIsGoneAHundredthOfAGameSecondLater) {
  host::registry().component<ContactProbe>("contact-Probe");
  load("contact-bullet");
  host::time::setTimeScale(0.1f);
  frame();
  const host::Object bullet = copyAt("contact-PlayerBullet", {0.0f, 1.0f, 4.88f});
  probeTimes = {};
  host::Object(bullet).addComponent<ContactProbe>();
  for (int i = 0; i < 200 && bullet; ++i) frame();
  ASSERT_FALSE(bullet);
  ASSERT_GE(probeTimes.gameAt, 0.0);
  const double gameDelay = host::time::gameTime() - probeTimes.gameAt;
  const double realDelay = host::time::realTime() - probeTimes.realAt;
  const double frameGame = 0.1 * playertest::kFrameSeconds;
  EXPECT_GE(gameDelay, 0.01 - 1e-6);
  EXPECT_LE(gameDelay, 0.01 + frameGame + 1e-6);
  EXPECT_GE(realDelay, 0.1 - 1e-6);
  EXPECT_LE(realDelay, 0.1 + playertest::kFrameSeconds + 1e-6);
}

TEST_F(PlayerContactsTest, APlayerBulletOnAnItemStays) {
  host::registry().component<ContactProbe>("contact-Probe");
  load("contact-bullet");
  host::time::setTimeScale(0.1f);
  frame();
  const host::Object bullet = copyAt("contact-PlayerBullet", {10.0f, 1.0f, 4.47f});
  probeTimes = {};
  host::Object(bullet).addComponent<ContactProbe>();
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_GE(probeTimes.gameAt, 0.0);  // it did touch the crate
  EXPECT_TRUE(bullet);
}

TEST(MarkersTest, MoneyLeftAsItIsPaysFive) { EXPECT_EQ(game::Money().Givemoney, 5); }

}  // namespace
