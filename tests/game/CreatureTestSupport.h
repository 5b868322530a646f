// The creature and pentagram tests: the enemy tests' engine, frames and object counts, on the
// "creature-pentagram" scene — a kinematic player marker at (-20, 1, 0), a 4 m trigger cube named
// "Pentagram" at (10, 0, 0) whose seat for kind k is (10 + k, 0, 30), its hidden chooser panel
// with one button per choice, two hidden scene effects, and a static enemy box at (-10, 0.5, 0)
// with a disabled Enemy component. Creatures are copies of "creature-Kurkkumopo": gravity off, a
// 0.4 m box, a voice with a looping clip and a throw clip.
#pragma once

#include "game/creatures/Kurkkumopo.h"
#include "game/creatures/Pentagram.h"
#include "host/Physics.h"
#include "host/Scene.h"

#include "EnemyTestSupport.h"

namespace creaturetest {

inline constexpr glm::vec3 kPentagram{10, 0, 0};

inline glm::vec3 seatOf(int kind) { return {10.0f + kind, 0.0f, 30.0f}; }

class CreatureTest : public enemytest::EnemyTest {
 protected:
  void begin() {
    load("creature-pentagram");
    frame();
  }

  // A creature of `kind` at `position`, moving at `velocity` (m/s).
  host::Object creature(int kind, glm::vec3 position, glm::vec3 velocity = glm::vec3(0.0f)) {
    host::Object object = spawn("creature-Kurkkumopo", position);
    object.component<game::Kurkkumopo>().id = kind;
    if (velocity != glm::vec3(0.0f)) {
      frame();  // the body takes a velocity once it is in the world
      object.component<host::Rigidbody>().setVelocity(velocity);
    }
    return object;
  }

  game::Pentagram& pentagram() {
    return host::scene::find("Pentagram").component<game::Pentagram>();
  }
};

inline game::Kurkkumopo& kurkkumopoOf(host::Object object) {
  return object.component<game::Kurkkumopo>();
}

}  // namespace creaturetest
