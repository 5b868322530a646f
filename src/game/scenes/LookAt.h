// A sign (or anything) that keeps turning to face the player. It stays as placed while it sits
// exactly at its home position `startpos`, so a sign on its post does not move until something
// knocks it off; from then on it faces `lookobject` — only about the vertical axis when `lockx`,
// else fully, aiming `plusy` along its own up above the target once more than 7 m away. It
// holds still while it is the object in the player's hand, and one that has fallen below -30 m
// goes back home. Without a target and with no "Player" in the scene the object removes itself.
#pragma once

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/Registry.h"

namespace game {

class lookat : public host::Component {
 public:
  static constexpr float kFarMetres = 7.0f;          // beyond it, `plusy` raises the aim
  static constexpr float kLostBelowMetres = -30.0f;  // world y that sends it home

  host::Object lookobject;  // what to face; the object named "Player" when left empty
  bool lockx = false;       // turn about the vertical axis only
  glm::vec3 startpos{53.27f, 8.35f, -71.6f};  // world metres; no turning while exactly here
  float plusy = 0.0f;                         // metres of aim above the target

  static void fields(host::Fields<lookat>& f);
  void onCreate() override;
  void onFrame() override;
};

void registerLookat(host::Registry& registry);

}  // namespace game
