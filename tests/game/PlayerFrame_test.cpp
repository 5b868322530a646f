// The player's start-up and frame on the real engine with the fixture scene "player": slow time
// with and without input on both platforms, the first frame's resets, the labels and the sky
// tint, the fall reset, death, cinematic flight, leaving for scene "0", and a missing reference
// ending the frame at the step that needs it.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Display.h"
#include "engine/store/SettingsStore.h"
#include "game/creatures/Enemy.h"
#include "game/menus/Mlista.h"
#include "game/menus/Ui.h"
#include "game/world/Spawner.h"
#include "host/Screen.h"
#include "host/Store.h"

#include "LogLines.h"
#include "PlayerTestSupport.h"

namespace {

using game::Player;
using playertest::PlayerTest;
using playertest::RunFlags;

using playertest::expectVec;

// With a physics step of 0.02 s every frame takes 0.04 off the scale: 0.96 after the first,
// 0.12 after the 22nd. 0.12 is still above 0.1, so the 23rd takes it to 0.08; from the 24th on
// the scale is at or below 0.1 and is set to 0.1.
TEST_F(PlayerTest, WithoutInputTimeSinksToATenthWithOneFrameBelow) {
  load("player");
  ASSERT_FLOAT_EQ(host::time::physicsStep(), 0.02f);
  std::vector<float> after;
  for (int i = 0; i < 30; ++i) {
    frame();
    after.push_back(host::time::timeScale());
  }
  for (int n = 1; n <= 22; ++n)
    EXPECT_NEAR(after[n - 1], 1.0f - 0.04f * static_cast<float>(n), 1e-5f) << "frame " << n;
  EXPECT_NEAR(after[22], 0.08f, 1e-5f) << "frame 23";
  for (int n = 24; n <= 30; ++n) EXPECT_EQ(after[n - 1], 0.1f) << "frame " << n;
}

// Moving or holding fire sets normal speed before the frame lowers it once: every frame ends
// at 1 − 2 × 0.02. The names follow the platform: the mobile ones on a touch device, the desktop
// ones otherwise; the other platform's names do nothing. The movement axes reach the player
// through the controller, which reads them in its physics step; the physics clock steps while it
// is behind game time, so the first frame already has its step and its input.
TEST_F(PlayerTest, MovingOrHoldingFireKeepsTimeAtNormalSpeedLessOneStep) {
  struct Case {
    const char* name;
    bool mobile;
    const char* held;  // a button, or nullptr
    const char* axis;  // an axis set to 1, or nullptr
    bool normal;       // whether time stays at 0.96
  };
  const Case cases[] = {
      {"Vertical", false, nullptr, "Vertical", true},
      {"Horizontal", false, nullptr, "Horizontal", true},
      {"Fire1", false, "Fire1", nullptr, true},
      {"mobileFire1 on a desktop", false, "mobileFire1", nullptr, false},
      {"mobileVertical on a desktop", false, nullptr, "mobileVertical", false},
      {"mobileVertical on mobile", true, nullptr, "mobileVertical", true},
      {"mobileHorizontal on mobile", true, nullptr, "mobileHorizontal", true},
      {"mobileFire1 on mobile", true, "mobileFire1", nullptr, true},
      {"Fire1 on mobile", true, "Fire1", nullptr, false},
      {"Vertical on mobile", true, nullptr, "Vertical", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(RunFlags{.mobile = c.mobile});
    load("player");
    if (c.held) hold(c.held);
    if (c.axis) setAxis(c.axis, 1.0f);
    std::vector<float> after;
    for (int i = 1; i <= 30; ++i) {
      frame();
      after.push_back(host::time::timeScale());
      if (i == 1) {
        ASSERT_EQ(engine().clock().physicsSteps, 1);
      }
    }
    if (!c.normal) {
      EXPECT_EQ(after.back(), 0.1f);
      continue;
    }
    for (int i = 1; i <= 30; ++i) EXPECT_NEAR(after[i - 1], 0.96f, 1e-6f) << "frame " << i;
  }
}

// Letting go starts the sinking again from 0.96.
TEST_F(PlayerTest, LettingGoOfFireLetsTimeSinkAgain) {
  load("player");
  hold("Fire1");
  frames(5);
  release("Fire1");
  frame();
  EXPECT_NEAR(host::time::timeScale(), 0.92f, 1e-6f);
}

TEST_F(PlayerTest, FirstFrameStartsTheRunAfresh) {
  Player::Hp = 3;
  Player::KillCount = 7;
  Player::Money = 9;
  game::Enemy::maxenemyhp = 4.5f;
  game::Ui::AudioVolume = 0.3f;
  Player::Zombie = true;
  game::Mlista::done[2] = true;
  game::Spawner::SPAWN = true;
  load("player");
  Player::GameObjectOnHand = host::scene::find("Floor");
  host::time::setTimeScale(0.5f);
  ASSERT_EQ(host::application::targetFrameRate(), 120);  // set at the player's creation

  frame();
  EXPECT_EQ(Player::Hp, 100);
  EXPECT_EQ(Player::KillCount, 0);
  EXPECT_EQ(Player::Money, 0);
  EXPECT_EQ(game::Enemy::maxenemyhp, 2.0f);
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  // Time restarted at 1 before the frame lowered it.
  EXPECT_NEAR(host::time::timeScale(), 0.96f, 1e-6f);
  // The camera sees as far as the draw distance; the player's sounds play at the volume.
  Player& p = player();
  EXPECT_EQ(p.Cam->farClip, 100.0f);
  EXPECT_FLOAT_EQ(p.GameAudioS->volume, 0.3f);
  // Neither overlay is up: the view owns the cursor.
  EXPECT_TRUE(host::cursor::locked());
  EXPECT_FALSE(host::cursor::visible());
  // A desktop keeps the joystick layer as the scene has it, and the desktop buttons.
  EXPECT_FALSE(p.JoystickCanvas->enabled());
  EXPECT_EQ(p.Fire1, "Fire1");
  EXPECT_EQ(p.Fire2, "Fire2");
  // The labels of the same frame.
  EXPECT_EQ(p.HealthText->text, "100");
  EXPECT_EQ(p.KillCountText->text, "0");
  EXPECT_EQ(p.MoneyText->text, "0");
  // What the first frame does not touch.
  EXPECT_TRUE(Player::Zombie);
  EXPECT_TRUE(game::Mlista::done[2]);
  EXPECT_TRUE(game::Spawner::SPAWN);
  EXPECT_FALSE(p.DeadCanvas->enabled());
}

TEST_F(PlayerTest, OnATouchDeviceTheJoystickLayerIsShownAndTheMobileButtonsUsed) {
  start(RunFlags{.mobile = true});
  load("player");
  frame();
  Player& p = player();
  EXPECT_TRUE(p.JoystickCanvas->enabled());
  EXPECT_EQ(p.Fire1, "mobileFire1");
  EXPECT_EQ(p.Fire2, "mobileFire2");
}

TEST_F(PlayerTest, ADevelopmentRunSeesFiveHundredUnitsFar) {
  start(RunFlags{.dev = true});
  load("player");
  frame();
  EXPECT_EQ(Player::DrawDistance, 500);
  EXPECT_EQ(player().Cam->farClip, 500.0f);
}

// The cursor stays free while the settings overlay or the joystick layer is up at the first
// frame.
TEST_F(PlayerTest, AnOverlayUpAtTheFirstFrameKeepsTheCursorFree) {
  struct Case {
    bool settings, joystick;
    bool locked;
  };
  for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{true, true, false},
                       Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "settings " << c.settings << ", joystick " << c.joystick);
    start({});
    load("player");
    player().SettingsCanvas->setEnabled(c.settings);
    player().JoystickCanvas->setEnabled(c.joystick);
    frame();
    EXPECT_EQ(host::cursor::locked(), c.locked);
    EXPECT_EQ(host::cursor::visible(), !c.locked);
  }
}

// The player's creation reads the stored look sensitivity (10 when there is none) and writes
// nothing.
TEST_F(PlayerTest, CreationTakesTheStoredLookSensitivity) {
  load("player");
  frames(3);
  EXPECT_EQ(game::PlayerMotor::mouseSensitivity, 10.0f);
  EXPECT_TRUE(engine().store().entries().empty());

  host::store::writeFloat("qvtarnquilmousesensitivity", 3.5f);
  start({});
  load("player");
  EXPECT_EQ(game::PlayerMotor::mouseSensitivity, 3.5f);
}

// Health shows rounded, halves to the even neighbour, and tints the sky; a heal above 100 shows
// for one frame before the cap.
TEST_F(PlayerTest, HealthLabelRoundsHalvesToEvenAndTintsTheSky) {
  struct Case {
    float hp;
    const char* label;
    float after;  // Player::Hp at the end of the frame
  };
  const Case cases[] = {{99.5f, "100", 99.5f},  {98.5f, "98", 98.5f}, {2.5f, "2", 2.5f},
                        {3.5f, "4", 3.5f},      {50.2f, "50", 50.2f}, {115.0f, "115", 100.0f},
                        {100.0f, "100", 100.0f}};
  load("player");
  frame();
  Player& p = player();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    Player::Hp = c.hp;
    frame();
    EXPECT_EQ(p.HealthText->text, c.label);
    EXPECT_EQ(Player::Hp, c.after);
    EXPECT_EQ(p.Cam->clearFlags, host::ClearMode::SolidColor);
    EXPECT_EQ(p.Cam->backgroundColor, glm::vec4(1.0f, c.hp / 100.0f, c.hp / 100.0f, 0.0f));
  }
}

TEST_F(PlayerTest, KillAndMoneyLabelsFollowTheCounts) {
  load("player");
  frame();
  Player::KillCount = 12;
  Player::Money = -5;
  frame();
  EXPECT_EQ(player().KillCountText->text, "12");
  EXPECT_EQ(player().MoneyText->text, "-5");
}

// At or below −30 the player is put back at (0, 30, 0), still falling as fast.
TEST_F(PlayerTest, FallingBelowMinusThirtyComesBackAtThirtyWithItsSpeed) {
  load("player");
  frame();
  playerObject().setPosition({5, -31, 5});
  body().setVelocity({0, -20, 0});
  frame();
  expectVec(playerObject().position(), {0, 30, 0}, 0.0f);
  EXPECT_NEAR(body().velocity().y, -20.0f, 0.5f);
  frames(3);
  EXPECT_LT(playerObject().position().y, 30.0f);

  // Above the line nothing happens.
  playerObject().setPosition({5, -29, 5});
  body().setVelocity({0, 0, 0});
  frame();
  EXPECT_GT(playerObject().position().y, -29.5f);
  EXPECT_NEAR(playerObject().position().x, 5.0f, 1e-3f);
}

// At no health time stops and the death screen shows, while the rest of the frame still runs;
// the next frames stay stopped, and "Cancel" still leaves. A heal lets time run again under the
// death screen.
TEST_F(PlayerTest, DeathStopsTimeAndShowsTheDeathScreen) {
  load("player");
  frame();
  Player& p = player();
  const float cooldown = p.ReadyToShoot;
  Player::Hp = 0;
  frame();
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  EXPECT_FALSE(host::cursor::locked());
  EXPECT_TRUE(host::cursor::visible());
  EXPECT_TRUE(p.DeadCanvas->enabled());
  EXPECT_EQ(p.HealthText->text, "0");
  EXPECT_GT(p.ReadyToShoot, cooldown);  // the cooldown step after death ran

  // Stopped frames: slow time lifts the scale to 0.1, death puts it back to 0; no game time
  // passes.
  const float stopped = p.ReadyToShoot;
  frames(3);
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  EXPECT_EQ(p.ReadyToShoot, stopped);

  Player::Hp = 50;
  frame();
  EXPECT_EQ(host::time::timeScale(), 0.1f);
  EXPECT_TRUE(p.DeadCanvas->enabled());

  Player::Hp = -3;
  frame();
  tapFrame("Cancel");
  EXPECT_EQ(engine().sceneName(), "0");
}

// In cinematic mode the player flies one unit per frame along the view for a full axis, its
// body pinned; health is held at 100 and its label left alone.
TEST_F(PlayerTest, CinematicFlightMovesPerFrameAndPinsTheBody) {
  load("player");
  frame();
  Player::Hp = 40;
  frame();
  ASSERT_EQ(player().HealthText->text, "40");

  Player::Cinematic = true;
  // The controller still walks the body with the same axes; the position freeze holds it, so
  // only the flight moves the player.
  motor().useHeadbob = false;
  const host::Object view = host::scene::find("Camera");
  const glm::vec3 start = playerObject().position();
  setAxis("Vertical", 1.0f);
  frames(3);
  expectVec(playerObject().position(), start + 3.0f * view.forward(), 1e-3f);
  setAxis("Vertical", 0.0f);
  setAxis("Horizontal", -0.5f);
  frames(2);
  expectVec(playerObject().position(), start + 3.0f * view.forward() - 1.0f * view.right(), 1e-3f);
  EXPECT_EQ(Player::Hp, 100);
  EXPECT_EQ(player().HealthText->text, "40");

  // Pinned: lifted into the air it hangs there, and turning cinematic mode off does not free
  // it.
  EXPECT_EQ(body().constraints, host::kFreezePosition);
  EXPECT_FALSE(body().freezeRotation);
  setAxis("Horizontal", 0.0f);
  playerObject().setPosition({0, 10, 0});
  Player::Cinematic = false;
  frames(20);
  expectVec(playerObject().position(), {0, 10, 0}, 1e-3f);
  EXPECT_EQ(body().constraints, host::kFreezePosition);
}

// "Cancel" loads scene "0" after the frame and frees the cursor.
TEST_F(PlayerTest, CancelLeavesForTheFirstScene) {
  load("player");
  frame();
  ASSERT_TRUE(host::cursor::locked());
  tapFrame("Cancel");
  EXPECT_EQ(engine().sceneName(), "0");
  EXPECT_FALSE(host::cursor::locked());
  EXPECT_TRUE(host::cursor::visible());
  EXPECT_TRUE(host::scene::find("FirstScene").alive());
}

// A missing reference ends the frame at the step that needs it; the steps before it have run.
TEST_F(PlayerTest, AMissingReferenceEndsTheFrameAtItsStep) {
  struct Case {
    const char* name;
    void (*clear)(Player&);
    bool timeSank;     // step 1 ran
    bool killsShown;   // step 6 got as far as the kill label
    bool healthShown;  // step 7 ran
  };
  const Case cases[] = {
      {"controller", [](Player& p) { p.playermove = {}; }, false, false, false},
      {"camera", [](Player& p) { p.Cam = {}; }, true, false, false},
      {"money label", [](Player& p) { p.MoneyText = {}; }, true, true, false},
      {"death canvas (not needed while alive)", [](Player& p) { p.DeadCanvas = {}; }, true, true,
       true},
  };
  engine::Log::instance().setEcho(false);  // the failures are expected
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start({});
    load("player");
    frame();
    c.clear(player());
    Player::Hp = 40;
    Player::KillCount = 3;
    frame();
    EXPECT_NEAR(host::time::timeScale(), c.timeSank ? 0.92f : 0.96f, 1e-6f);
    EXPECT_EQ(player().KillCountText->text, c.killsShown ? "3" : "0");
    EXPECT_EQ(player().HealthText->text, c.healthShown ? "40" : "100");
    // The engine logged the failed call (and the next frame starts afresh).
    const bool failed = !c.healthShown;
    EXPECT_EQ(testsupport::logLinesContaining("Player.onFrame: missing reference"), failed ? 1 : 0);
  }
}

}  // namespace
