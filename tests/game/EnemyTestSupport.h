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

#include "PlayerTestSupport.h"

namespace enemytest {

using playertest::kFrameSeconds;

// The player tests' engine and frames, and what the enemy tests add: copies of enemy templates
// and counts of what they leave in the scene.
class EnemyTest : public playertest::PlayerTest {
 protected:
  void start() { PlayerTest::start({}); }

  // A copy of an enemy template at `position`, turned `yaw` degrees (0 faces +z).
  host::Object spawn(std::string_view templateName, glm::vec3 position, float yaw = 0.0f) {
    const host::Template t = host::scene::findTemplate(templateName);
    EXPECT_TRUE(t) << templateName;
    return host::scene::instantiate(t, position,
                                    glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
  }

  // Live scene objects at the root with this name (bullets, remains, effects, dropped guns).
  int count(std::string_view name) {
    const engine::ObjectTable& objects = engine().objects();
    int n = 0;
    for (std::uint32_t index : objects.roots()) {
      const engine::ObjectData& data = objects.slot(index);
      if (data.alive && data.realm == engine::Realm::Scene && data.name == name) ++n;
    }
    return n;
  }
};

inline game::Enemy& enemyOf(host::Object object) { return object.component<game::Enemy>(); }

}  // namespace enemytest
