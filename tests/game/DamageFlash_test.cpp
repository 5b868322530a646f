// The damage flash on the real engine with the fixture scene "damage-flash": the player of the
// scene "player" (looking down +z) and a flash with its four edge images. Enemy bullets (the
// fixture template "contact-EnemyBullet") copied overlapping the player's capsule on each side
// light the edge toward them; a loss with no recorded source lights all four; the glow fades
// out over 0.6 real seconds whatever the time scale. The side choice itself is a table.
#include "game/player/DamageFlash.h"

#include <array>

#include "game/player/HitFrom.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

using game::DamageFlash;
using game::HitSide;
using game::Player;

TEST(HitSide, TheSideTheSourceLiesFurthestTowardWinsOnTheGround) {
  struct Case {
    glm::vec3 forward;
    glm::vec3 source;  // from a view at (1, 2, 3)
    HitSide side;
  };
  const glm::vec3 at{1.0f, 2.0f, 3.0f};
  const Case cases[] = {
      {{0, 0, 1}, at + glm::vec3(-5, 0, 1), HitSide::Left},
      {{0, 0, 1}, at + glm::vec3(5, 0, -1), HitSide::Right},
      {{0, 0, 1}, at + glm::vec3(1, 9, 5), HitSide::Front},  // height does not count
      {{0, 0, 1}, at + glm::vec3(-1, -9, -5), HitSide::Behind},
      // Looking along +x (yawed right by 90°): +x is ahead, +z to the left.
      {{1, 0, 0}, at + glm::vec3(4, 0, 0), HitSide::Front},
      {{1, 0, 0}, at + glm::vec3(0, 0, 4), HitSide::Left},
      {{1, 0, 0}, at + glm::vec3(0, 0, -4), HitSide::Right},
      // Looking down steeply still judges by the heading.
      {glm::normalize(glm::vec3(0, -1, 0.2f)), at + glm::vec3(0, 0, -3), HitSide::Behind},
      // Straight above, or a view looking straight down: no heading to judge by.
      {{0, 0, 1}, at + glm::vec3(0, 5, 0), HitSide::Around},
      {{0, -1, 0}, at + glm::vec3(3, 0, 0), HitSide::Around},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.x << " " << c.source.y << " " << c.source.z);
    EXPECT_EQ(game::hitSide(at, c.forward, c.source), c.side);
  }
}

class DamageFlashTest : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load("damage-flash");
    stepPhysics();
  }
  // Frames at full speed until at least one physics step has run.
  void stepPhysics() {
    for (int i = 0; i < 4; ++i) {
      host::time::setTimeScale(1.0f);
      frame();
    }
  }
  DamageFlash& flash() { return named("Flash").component<DamageFlash>(); }
  // The alpha of each edge: left, right, top, bottom.
  std::array<float, 4> edges() {
    DamageFlash& f = flash();
    return {f.Left->color.a, f.Right->color.a, f.Top->color.a, f.Bottom->color.a};
  }
  // A bullet overlapping the player at `offset` from its axis, lying still or flying at
  // `velocity` (m/s).
  void shootFrom(glm::vec3 offset, glm::vec3 velocity = glm::vec3(0.0f)) {
    const host::Object bullet =
        host::scene::instantiate(host::scene::findTemplate("flash-EnemyBullet"),
                                 glm::vec3(0.0f, 1.2f, 0.0f) + offset, glm::quat(1, 0, 0, 0));
    bullet.component<host::Rigidbody>().setVelocity(velocity);
    stepPhysics();
  }
};

TEST_F(DamageFlashTest, AnEnemyBulletLightsTheEdgeTowardIt) {
  struct Case {
    glm::vec3 offset;  // from the player's axis, just inside its 0.5 m capsule
    glm::vec3 velocity;
    std::array<bool, 4> lit;
  };
  const Case cases[] = {
      {{-0.52f, 0, 0}, {}, {true, false, false, false}},
      {{0.52f, 0, 0}, {}, {false, true, false, false}},
      {{0, 0, 0.52f}, {}, {false, false, true, false}},
      {{0, 0, -0.52f}, {}, {false, false, false, true}},
      // Grazing the player's front from the right: it came from the right.
      {{0.2f, 0, 0.46f}, {-20, 0, 0}, {false, true, false, false}},
      // Grazing its left side from behind.
      {{-0.46f, 0, 0.2f}, {0, 0, 20}, {false, false, false, true}},
  };
  ASSERT_EQ(edges(), (std::array<float, 4>{0, 0, 0, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.z);
    const float before = Player::Hp;
    shootFrom(c.offset, c.velocity);
    ASSERT_EQ(Player::Hp, before - 1.0f);
    const std::array<float, 4> alpha = edges();
    for (int edge = 0; edge < 4; ++edge) {
      SCOPED_TRACE(edge);
      if (c.lit[edge])
        EXPECT_GT(alpha[edge], 0.5f);
      else
        EXPECT_EQ(alpha[edge], 0.0f);
    }
  }
}

TEST_F(DamageFlashTest, ALossWithNoRecordedSourceLightsEveryEdge) {
  shootFrom({0.52f, 0, 0});  // an earlier hit's source must not be taken again
  Player::Hp -= 5.0f;
  frame();
  EXPECT_EQ(flash().side(), HitSide::Around);
  for (const float alpha : edges()) EXPECT_GT(alpha, 0.5f);
}

TEST_F(DamageFlashTest, ItFadesOutOverSixTenthsOfARealSecondAtAnyTimeScale) {
  Player::Hp -= 1.0f;
  frame();
  ASSERT_FLOAT_EQ(flash().strength(), 1.0f);
  const float peak = edges()[0];
  // Slow time sinks to 0.1 meanwhile; the fade runs on real seconds.
  for (int i = 0; i < 36; ++i) frame();  // 0.3 real s
  EXPECT_LT(host::time::timeScale(), 0.5f);
  EXPECT_NEAR(flash().strength(), 0.5f, 0.02f);
  EXPECT_NEAR(edges()[0], 0.5f * peak, 0.02f);
  for (int i = 0; i < 37; ++i) frame();  // past 0.6 real s
  EXPECT_EQ(flash().strength(), 0.0f);
  EXPECT_EQ(edges(), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(DamageFlashTest, HealingAndCinematicFlightShowNothing) {
  Player::Hp -= 10.0f;
  for (int i = 0; i < 80; ++i) frame();
  Player::Hp += 5.0f;  // a pickup
  frame();
  EXPECT_EQ(flash().strength(), 0.0f);
  Player::Cinematic = true;
  Player::Hp -= 1.0f;
  frame();
  EXPECT_EQ(flash().strength(), 0.0f);
}

}  // namespace
