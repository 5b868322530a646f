// The player's tests: the real engine with its standard services on a temporary store, the game
// registered and its state reset, the fixture scenes of tests/fixtures/game, and frames run at
// the headless runner's step (1/120 s) with scripted input.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "engine/services/StandardServices.h"
#include "game/RegisterGame.h"
#include "game/motor/PlayerMotor.h"
#include "game/player/Player.h"
#include "game/state/GameState.h"
#include "host/Input.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "TempFolder.h"

namespace playertest {

inline const std::filesystem::path kAssets = std::filesystem::path(TARNQUIL_FIXTURES) / "game";
inline constexpr double kFrameSeconds = 1.0 / 120;  // real s, the runner's default

struct RunFlags {
  bool mobile = false;
  bool dev = false;
};

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override {
    engine::Log::instance().setEcho(true);  // a test that expects failures turns it off
    engine_.reset();
    folder_.reset();
    engine::headlessDisplay().reset();
  }

  // A fresh engine (the test's first one is made by SetUp with default flags). The store file
  // stays, so a second engine sees what the first wrote.
  void start(RunFlags flags) {
    engine_.reset();
    engine::headlessDisplay().reset();
    engine::registerEngineKinds(host::registry());
    game::registerGame(host::registry());
    game::resetGameState();
    engine::Log::instance().clear();
    if (!folder_) folder_ = std::make_unique<testsupport::TempFolder>("player");
    engine::EngineOptions options;
    options.assets = kAssets;
    options.storeFile = folder_->path() / "settings.db";
    options.mobile = flags.mobile;
    options.dev = flags.dev;
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_->path() / "navmesh");
  }

  void load(std::string_view scene) {
    std::string error;
    ASSERT_TRUE(engine_->loadScene(scene, &error)) << error;
  }

  // One frame; `feed` adds this frame's input (taps) before it is latched.
  void frame(const std::function<void(engine::Input&)>& feed = {}) {
    if (feed) engine_->setInputFeeder([this, &feed](long) { feed(engine_->input()); });
    engine_->runFrame(kFrameSeconds);
    engine_->setInputFeeder({});
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Input that lasts until changed: a held name, an axis value.
  void hold(std::string_view name) { engine_->input().hold(host::input::Name::resolve(name)); }
  void release(std::string_view name) {
    engine_->input().release(host::input::Name::resolve(name));
  }
  void setAxis(std::string_view name, float value) {
    engine_->input().setAxis(host::input::Name::resolve(name), value);
  }
  // A frame in which the name goes down and up again.
  void tapFrame(std::string_view name) {
    const host::input::NameId id = host::input::Name::resolve(name);
    frame([id](engine::Input& input) { input.tap(id); });
  }

  engine::Engine& engine() { return *engine_; }
  // The active object of that name (the test fails when there is none).
  static host::Object named(std::string_view name) {
    host::Object object = host::scene::find(name);
    EXPECT_TRUE(object.alive()) << "no object named " << name;
    return object;
  }
  host::Object playerObject() { return named("Player"); }
  game::Player& player() { return playerObject().component<game::Player>(); }
  game::PlayerMotor& motor() { return playerObject().component<game::PlayerMotor>(); }
  host::Rigidbody& body() { return playerObject().component<host::Rigidbody>(); }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

// The hand-slot scene: the player with one object of each kind parked behind it. The first
// frame has run (it empties the hand).
class HandSceneTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load("hand-slot");
    frame();
  }
};

inline void expectVec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace playertest
