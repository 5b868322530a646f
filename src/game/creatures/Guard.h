// A guard: a stationary armed character on a wall or in a doorway. It never walks. While the
// player is within 8 m it turns (about its vertical axis only) toward the main camera, and every
// 2 game seconds at most it fires its pistol (a gun of id 0; any other gun never fires) straight
// along its own facing, when a ray from a unit in front of it meets the player within 40 m. It
// has no health: it dies as GuardContact.h says, and keeps its gun when it goes.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Guard : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  host::Object pelaaja;              // the object named "Player", found on the first frame
  float timetoshoot = 0.0f;          // game seconds since the last shot
  host::Template Bullet;             // the guard's bullet, with a rigid body
  host::Object HoldingObject;        // the carried gun, with a box collider and a rigid body
  host::Template DestroyGameObject;  // the remains left where the guard dies
  bool dgame = false;                // the guard has died

  static void fields(host::Fields<Guard>& f);

  void onFirstFrame() override;
  void onFrame() override;
  void onContact(const host::Contact& contact) override;

 private:
  void fireStep();
  void turnStep();
};

// Registers Guard.
void registerGuard(host::Registry& registry);

}  // namespace game
