// The enemies' tests: the real engine with its standard services on a temporary store, the game
// registered and its state reset, and the enemy fixtures of tests/fixtures/game (scenes and
// templates prefixed "enemy-"). Frames run at the headless runner's step (1/120 s).
//
// "enemy-range" has no floor and so no navigation mesh: enemies placed there stay where they are
// put (their agents cannot walk), at the height of a kinematic player capsule at (0, 1, 0) with
// the main camera inside it. "enemy-walk" has a 120 m floor, a player marker at the origin and
// the main camera off to one side.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/ObjectTable.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "engine/services/StandardServices.h"
#include "game/RegisterGame.h"
#include "game/creatures/Enemy.h"
#include "game/state/GameState.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "TempFolder.h"

namespace enemytest {

inline const std::filesystem::path kAssets = std::filesystem::path(TARNQUIL_FIXTURES) / "game";
inline constexpr double kFrameSeconds = 1.0 / 120;  // real s, the runner's default

class EnemyTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override {
    engine::Log::instance().setEcho(true);
    engine_.reset();
    folder_.reset();
    engine::headlessDisplay().reset();
  }

  void start() {
    engine_.reset();
    engine::headlessDisplay().reset();
    engine::registerEngineKinds(host::registry());
    game::registerGame(host::registry());
    game::resetGameState();
    engine::Log::instance().clear();
    if (!folder_) folder_ = std::make_unique<testsupport::TempFolder>("enemy");
    engine::EngineOptions options;
    options.assets = kAssets;
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_->path() / "navmesh");
  }

  void load(std::string_view scene) {
    std::string error;
    ASSERT_TRUE(engine_->loadScene(scene, &error)) << error;
  }

  void frame() { engine_->runFrame(kFrameSeconds); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // A copy of an enemy template at `position`, turned `yaw` degrees (0 faces +z).
  host::Object spawn(std::string_view templateName, glm::vec3 position, float yaw = 0.0f) {
    const host::Template t = host::scene::findTemplate(templateName);
    EXPECT_TRUE(t) << templateName;
    return host::scene::instantiate(t, position,
                                    glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
  }

  // Live scene objects at the root with this name (bullets, remains, effects, dropped guns).
  int count(std::string_view name) const {
    const engine::ObjectTable& objects = engine_->objects();
    int n = 0;
    for (std::uint32_t index : objects.roots()) {
      const engine::ObjectData& data = objects.slot(index);
      if (data.alive && data.realm == engine::Realm::Scene && data.name == name) ++n;
    }
    return n;
  }

  engine::Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

inline game::Enemy& enemyOf(host::Object object) { return object.component<game::Enemy>(); }

}  // namespace enemytest
