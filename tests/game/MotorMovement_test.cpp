// The movement controller's physics step on real physics: walking and sprinting speeds, stamina,
// crouching, jumping, step climbing, the friction swap, slow time's reset and a frozen player;
// its first-frame set-up; and a player body missing its parts.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <glm/gtc/quaternion.hpp>

#include "host/Screen.h"

#include "LogLines.h"
#include "MotorTestSupport.h"

namespace motortest {
namespace {

using game::PlayerMotor;

class MotorMovement : public MotorTest {
 protected:
  // Metres moved over the floor during `count` frames.
  glm::vec3 travel(int count) {
    const glm::vec3 from = player().position();
    frames(count);
    return flat(player().position() - from);
  }
};

struct SpeedCase {
  const char* name;
  float horizontal, vertical;
  bool sprint;
  float walkSpeed;     // set at run time, as the hand slot does; 0 keeps the default
  glm::vec3 expected;  // m/s over the floor
};
void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

class MotorSpeeds : public MotorMovement, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MotorSpeeds, MeasuredOverOneSecondOnFlatGround) {
  const SpeedCase& c = GetParam();
  start();
  frames(5);
  if (c.walkSpeed > 0) motor().walkSpeed = c.walkSpeed;
  setAxis("Horizontal", c.horizontal);
  setAxis("Vertical", c.vertical);
  if (c.sprint) hold("Sprint");
  frames(25);  // up to speed
  const glm::vec3 moved = travel(50);
  EXPECT_NEAR(moved.x, c.expected.x, 0.05f);
  EXPECT_NEAR(moved.z, c.expected.z, 0.05f);
  EXPECT_NEAR(player().position().y, 1.0f, 0.02f);  // still on the floor
}

INSTANTIATE_TEST_SUITE_P(
    Motor, MotorSpeeds,
    ::testing::Values(
        SpeedCase{"Walk", 0, 1, false, 0, {0, 0, 4}}, SpeedCase{"Sprint", 0, 1, true, 0, {0, 0, 8}},
        SpeedCase{"BackWalk", 0, -1, false, 0, {0, 0, -4}},
        // Sideways is always at walking speed, even when sprinting.
        SpeedCase{"SidewaysSprint", 1, 0, true, 0, {4, 0, 0}},
        SpeedCase{"Left", -1, 0, false, 0, {-4, 0, 0}},
        // Diagonal input is shortened to length 1.
        SpeedCase{"Diagonal", 1, 1, false, 0, {4 / std::sqrt(2.0f), 0, 4 / std::sqrt(2.0f)}},
        SpeedCase{"WalkSpeedSetAtRunTime", 0, 1, false, 15, {0, 0, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorMovement, SprintingDrainsStaminaAtTwiceTheRateItRefills) {
  start();
  frames(5);
  ASSERT_FLOAT_EQ(motor().staminaInternal, 50.0f);
  setAxis("Vertical", 1);
  hold("Sprint");
  frames(10);
  ASSERT_TRUE(motor().isSprinting);
  float before = motor().staminaInternal;
  frames(50);
  EXPECT_NEAR(before - motor().staminaInternal, 2 * 5 * 1.0f, 1e-3f);

  release("Sprint");  // walking on: refills at 5 per second
  frames(1);
  EXPECT_FALSE(motor().isSprinting);
  before = motor().staminaInternal;
  frames(50);
  EXPECT_NEAR(motor().staminaInternal - before, 5 * 1.0f, 1e-3f);

  setAxis("Vertical", 0);  // standing still refills too, up to full and no further
  frames(150);
  EXPECT_FLOAT_EQ(motor().staminaInternal, 50.0f);
}

TEST_F(MotorMovement, SprintingUntilEmptyStopsAtZeroAndDropsToWalkingSpeed) {
  start();
  frames(5);
  // Diagonally, so that the refill rule (it also refills while one axis is still) stays out.
  setAxis("Vertical", 1);
  setAxis("Horizontal", 1);
  hold("Sprint");
  frames(50 * 5 + 20);  // 50 stamina at 10 per second
  EXPECT_FLOAT_EQ(motor().staminaInternal, 0.0f);
  EXPECT_FALSE(motor().isSprinting);
  EXPECT_FLOAT_EQ(motor().speed, 4.0f);
}

TEST_F(MotorMovement, StaminaMeterFadesInWhileSprintingAndOutOnceFull) {
  start();
  frames(5);
  host::Image& background = host::scene::find("StaminaMeter").component<host::Image>();
  host::Image& bar = host::scene::find("Meter").component<host::Image>();
  EXPECT_EQ(background.color, host::Color(0.0f));
  setAxis("Vertical", 1);
  hold("Sprint");
  frames(20);
  // Each colour moves at most 0.15 per step, so a few steps bring them all the way.
  EXPECT_EQ(background.color, host::Color(0, 0, 0, 0.5f));
  EXPECT_EQ(bar.color, host::Color(1, 1, 1, 1));
  frames(100);
  // The bar follows the stamina left (its scale, and its width since widgets draw unscaled).
  const float share = motor().staminaInternal / 50.0f;
  EXPECT_NEAR(bar.object().localScale().x, share, 0.05f);
  EXPECT_NEAR(host::ui::rectOf(bar.object()).sizeDelta.x, 250.0f * bar.object().localScale().x,
              1e-3f);

  release("Sprint");
  frames(50);  // refilling: the colours stay
  EXPECT_EQ(bar.color, host::Color(1, 1, 1, 1));
  ASSERT_TRUE(framesUntil([&] { return motor().staminaInternal == 50.0f; }, 500));
  frames(10);
  EXPECT_EQ(background.color, host::Color(0.0f));
  EXPECT_EQ(bar.color, host::Color(1, 1, 1, 0));
}

TEST_F(MotorMovement, CrouchingHalvesWalkingLowersTheCapsuleAndForbidsJumpAndSprint) {
  start();
  frames(5);
  hold("Crouch");
  frames(20);
  EXPECT_TRUE(motor().isCrouching);
  EXPECT_NEAR(capsule().height, 2.0f / 1.5f, 1e-4f);
  EXPECT_NEAR(player().position().y, 1.0f / 1.5f, 0.02f);  // the body sank with the capsule

  setAxis("Vertical", 1);
  hold("Sprint");
  frames(25);
  const float stamina = motor().staminaInternal;
  const glm::vec3 moved = travel(50);
  EXPECT_NEAR(moved.z, 2.0f, 0.05f);
  EXPECT_FALSE(motor().isSprinting);
  EXPECT_FLOAT_EQ(motor().staminaInternal, stamina);

  EXPECT_FLOAT_EQ(motor().jumpPowerInternal, 0.0f);
  const float y = player().position().y;
  tap("Jump");
  frames(20);
  EXPECT_NEAR(player().position().y, y, 0.02f);

  release("Crouch");  // standing up again grows the capsule back at 5 m/s
  frames(20);
  EXPECT_FALSE(motor().isCrouching);
  EXPECT_FLOAT_EQ(capsule().height, 2.0f);
  EXPECT_NEAR(player().position().y, 1.0f, 0.05f);
}

TEST_F(MotorMovement, TheSprintAndCrouchKeysAreTheFieldsAndCrouchCanToggle) {
  start();
  frames(5);
  motor().sprintKey = host::Key::E;  // the "Sprint" name follows only the default key
  setAxis("Vertical", 1);
  hold("Sprint");
  frames(10);
  EXPECT_FALSE(motor().isSprinting);
  input().keyDown(host::Key::E, engine::InputSource::Script);
  frames(2);
  EXPECT_TRUE(motor().isSprinting);
  EXPECT_FLOAT_EQ(motor().speed, 8.0f);
  input().keyUp(host::Key::E, engine::InputSource::Script);
  release("Sprint");

  motor()._crouchModifiers.toggleCrouch = true;
  tap("Crouch");
  frames(5);
  EXPECT_TRUE(motor().isCrouching);
  tap("Crouch");
  frames(5);
  EXPECT_FALSE(motor().isCrouching);
  motor()._crouchModifiers.crouchOverride = true;  // a press cannot stand the player up
  tap("Crouch");
  frames(3);
  EXPECT_TRUE(motor().isCrouching);
  tap("Crouch");
  frames(3);
  EXPECT_TRUE(motor().isCrouching);
}

TEST_F(MotorMovement, AJumpNeedsGroundUnderThePlayer) {
  start();
  frames(5);
  tap("Jump");
  frames(1);
  EXPECT_FALSE(motor().IsGrounded);
  EXPECT_NEAR(body().velocity().y, 5.0f, 0.3f);
  frames(10);
  // A press in the air is lost: the rise keeps slowing under gravity alone.
  const float rising = body().velocity().y;
  ASSERT_GT(rising, 0.5f);
  tap("Jump");
  frames(1);
  EXPECT_NEAR(body().velocity().y, rising - 9.81f * 0.02f, 0.05f);

  float highest = 0;
  ASSERT_TRUE(framesUntil(
      [&] {
        highest = std::max(highest, player().position().y);
        return motor().IsGrounded;
      },
      200));
  // 5 m/s up: 5² / (2 × 9.81) m above the standing height.
  EXPECT_NEAR(highest - 1.0f, 25.0f / (2 * 9.81f), 0.1f);
  frames(5);
  tap("Jump");  // back on the ground it works again
  frames(3);
  EXPECT_GT(body().velocity().y, 4.0f);
}

struct ObstacleCase {
  const char* name;
  glm::vec3 size;  // m; the obstacle's near face is at z = 1.5
  bool climbed;
};
void PrintTo(const ObstacleCase& c, std::ostream* out) { *out << c.name; }

class MotorObstacles : public MotorMovement, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(MotorObstacles, WalkingIntoThem) {
  const ObstacleCase& c = GetParam();
  start();
  box("Obstacle", {0, 1.5f + c.size.z * 0.5f}, c.size);
  frames(5);
  setAxis("Vertical", 1);
  bool lifted = false;
  for (int i = 0; i < 150; ++i) {
    frames(1);
    lifted = lifted || motor().advanced.stairMiniHop;
  }
  if (c.climbed) {
    EXPECT_TRUE(lifted);
    EXPECT_GT(player().position().z, 5.0f);
    EXPECT_NEAR(player().position().y, 1.0f + c.size.y, 0.05f);  // standing on top
  } else {
    EXPECT_FALSE(lifted);
    EXPECT_LT(player().position().z, 1.0f + 0.05f);  // stopped at the face, radius 0.5
    EXPECT_NEAR(player().position().y, 1.0f, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Motor, MotorObstacles,
                         ::testing::Values(ObstacleCase{"Step", {4, 0.2f, 20}, true},
                                           ObstacleCase{"LowStep", {4, 0.1f, 20}, true},
                                           ObstacleCase{"Wall", {4, 2.0f, 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorMovement, MovementInputSetsTheTimeScaleToOneInThatPhysicsStep) {
  start();
  addStepProbe();
  host::time::setTimeScale(0.5f);
  frames(10);
  ASSERT_FALSE(StepProbe::timeScales.empty());
  for (float scale : StepProbe::timeScales) EXPECT_FLOAT_EQ(scale, 0.5f);

  // Even a tiny stick deflection counts; the step that reads it sets normal speed at once.
  StepProbe::timeScales.clear();
  setAxis("Horizontal", 0.01f);
  ASSERT_TRUE(framesUntil([] { return !StepProbe::timeScales.empty(); }, 10));
  EXPECT_FLOAT_EQ(StepProbe::timeScales.front(), 1.0f);
  EXPECT_FLOAT_EQ(motor().horizontalInput, 0.01f);
}

TEST_F(MotorMovement, StandingStillOnTheGroundUsesTheHighFrictionMaterial) {
  start();
  frames(5);
  EXPECT_EQ(capsule().material.name, "Max_Friction");
  EXPECT_EQ(capsule().material, motor().advanced.highFrictionMaterial);
  setAxis("Vertical", 1);
  frames(2);
  EXPECT_EQ(capsule().material.name, "Zero_Friction");
  setAxis("Vertical", 0);
  frames(2);
  EXPECT_EQ(capsule().material.name, "Max_Friction");
  tap("Jump");  // airborne: no friction, whatever the input
  frames(3);
  EXPECT_EQ(capsule().material, motor().advanced.zeroFrictionMaterial);
}

TEST_F(MotorMovement, APlayerThatCannotMoveHasNoVelocityAfterAnyStep) {
  start();
  frames(5);
  addStepProbe();
  motor().playerCanMove = false;
  const glm::vec3 from = player().position();
  setAxis("Vertical", 1);
  setAxis("Horizontal", 1);
  tap("Jump");
  frames(50);
  ASSERT_EQ(StepProbe::velocities.size(), 50u);
  for (glm::vec3 v : StepProbe::velocities) EXPECT_EQ(v, glm::vec3(0.0f));
  EXPECT_NEAR(glm::length(player().position() - from), 0.0f, 0.01f);
}

struct SlopeCase {
  float degrees;   // the ground's tilt
  float expected;  // SlopeCheck()
};
void PrintTo(const SlopeCase& c, std::ostream* out) { *out << c.degrees << " degrees"; }

class MotorSlopes : public MotorMovement, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(MotorSlopes, SlopeCheckEasesFromOneOnFlatGroundToZeroAtTheLimit) {
  const SlopeCase& c = GetParam();
  start();
  // High above the floor, so that the probe sees only the ramp.
  player().setPosition({0, 20, 0});
  host::Object ramp = host::scene::create("Ramp");
  ramp.setPosition({0, 18, 0});
  ramp.setEulerAngles({c.degrees, 0, 0});
  ramp.addComponent<host::BoxCollider>().size = {6, 0.2f, 6};
  frames(2);  // the ramp joins the world in the first step
  EXPECT_NEAR(motor().SlopeCheck(), c.expected, 1e-3f);
  EXPECT_NEAR(motor().advanced.lastKnownSlopeAngle, c.degrees, 0.01f);
}

// 1 − (3t² − 2t³) with t = angle / 70.
INSTANTIATE_TEST_SUITE_P(Motor, MotorSlopes,
                         ::testing::Values(SlopeCase{0, 1}, SlopeCase{35, 0.5f},
                                           SlopeCase{17.5f, 0.84375f}, SlopeCase{70, 0},
                                           SlopeCase{80, 0}));

TEST_F(MotorMovement, TheFirstFrameBuildsTheOverlayTheMaterialsTheHeadRestAndTheSource) {
  start();
  motor().autoCrosshair = true;
  motor().lockAndHideCursor = true;
  motor().Crosshair = host::Asset("pictures/cross.png");
  ASSERT_EQ(player().findComponent<host::AudioSource>(), nullptr);
  frames(1);

  EXPECT_TRUE(host::cursor::locked());
  EXPECT_FALSE(host::cursor::visible());

  host::Object canvas = host::scene::find("AutoCrosshair");
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas.parent(), camera().object());
  EXPECT_TRUE(canvas.component<host::Canvas>().pixelPerfect);
  EXPECT_EQ(canvas.component<host::CanvasScaler>().uiScaleMode,
            host::ScaleMode::ScaleWithScreenSize);

  host::Object cross = host::scene::find("Crosshair");
  ASSERT_TRUE(cross);
  EXPECT_EQ(cross.parent(), canvas);
  EXPECT_EQ(cross.component<host::Image>().source, host::Asset("pictures/cross.png"));
  const glm::vec4 screen(0, 0, 1280, 720);
  const glm::vec4 crossRect = host::ui::rectOf(cross).screenRect();
  EXPECT_NEAR(crossRect.x + crossRect.z * 0.5f, screen.z * 0.5f, 0.5f);
  EXPECT_NEAR(crossRect.y + crossRect.w * 0.5f, screen.w * 0.5f, 0.5f);

  host::Object meterBack = host::scene::find("StaminaMeter");
  host::Object meter = host::scene::find("Meter");
  ASSERT_TRUE(meterBack && meter);
  EXPECT_EQ(meterBack.parent(), canvas);
  EXPECT_EQ(meter.parent(), meterBack);
  const host::RectTransform& back = host::ui::rectOf(meterBack);
  EXPECT_EQ(back.anchorMin, glm::vec2(0.5f, 0));
  EXPECT_EQ(back.anchorMax, glm::vec2(0.5f, 0));
  EXPECT_EQ(back.sizeDelta, glm::vec2(250, 6));
  EXPECT_EQ(back.anchoredPosition(), glm::vec2(0, 15));
  EXPECT_EQ(host::ui::rectOf(meter).sizeDelta, glm::vec2(250, 6));
  EXPECT_EQ(host::ui::rectOf(meter).anchoredPosition(), glm::vec2(0, 0));
  EXPECT_EQ(motor().StaminaMeterBG.get(), &meterBack.component<host::Image>());
  EXPECT_EQ(motor().StaminaMeter.get(), &meter.component<host::Image>());

  const host::PhysicsMaterial& zero = motor().advanced.zeroFrictionMaterial;
  EXPECT_EQ(zero.name, "Zero_Friction");
  EXPECT_EQ(zero.dynamicFriction, 0);
  EXPECT_EQ(zero.staticFriction, 0);
  EXPECT_EQ(zero.frictionCombine, host::Combine::Minimum);
  EXPECT_EQ(zero.bounceCombine, host::Combine::Minimum);
  const host::PhysicsMaterial& high = motor().advanced.highFrictionMaterial;
  EXPECT_EQ(high.name, "Max_Friction");
  EXPECT_EQ(high.dynamicFriction, 1);
  EXPECT_EQ(high.staticFriction, 1);
  EXPECT_EQ(high.frictionCombine, host::Combine::Maximum);
  EXPECT_EQ(high.bounceCombine, host::Combine::Average);

  // The head rests at half the capsule's height, not where the scene put it (0.8).
  EXPECT_EQ(motor().originalLocalPosition, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(motor()._crouchModifiers.colliderHeight, 2.0f);
  EXPECT_FLOAT_EQ(motor().baseCamFOV, 60.0f);
  EXPECT_EQ(motor().audioSource.get(), player().findComponent<host::AudioSource>());
  EXPECT_NE(motor().audioSource.get(), nullptr);
}

TEST_F(MotorMovement, ABodyWithoutItsPartsSkipsWhatNeedsThem) {
  start("motor-bare");
  host::time::setTimeScale(0.5f);
  setAxis("Vertical", 1);
  mouseEveryFrame({10, 5});
  tap("Jump");
  frames(10);
  // No camera, capsule, body or head: nothing fails, the input is still read and still
  // restores normal time, and the body still turns.
  EXPECT_EQ(testsupport::logLinesContaining("PlayerMotor"), 0);
  EXPECT_FLOAT_EQ(motor().verticalInput, 1.0f);
  EXPECT_FLOAT_EQ(host::time::timeScale(), 1.0f);
  EXPECT_NEAR(motor().targetAngles.y, 100.0f, 1e-3f);
  EXPECT_NE(player().findComponent<host::AudioSource>(), nullptr);
}

}  // namespace
}  // namespace motortest
