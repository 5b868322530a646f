// Small marker components that tell the player's hand slot what an object in the world is:
// `Money` pays when picked up, `Sieni` (a mushroom) lifts the player when eaten, `Tp` carries a
// point that scenes fill in. `Bullet` sits on bullet templates; a player's bullet (tagged
// "Bullet") that hits plain, untagged scenery removes itself a moment later, while tagged objects
// decide for themselves what a bullet does to them.
#pragma once

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/Registry.h"

namespace game {

// On objects tagged "Money".
class Money : public host::Component {
 public:
  int Givemoney = 5;  // paid to the player at the pick-up

  static void fields(host::Fields<Money>& f);
};

// On objects tagged "Sieni".
class Sieni : public host::Component {
 public:
  float height = 0.0f;  // lift per step when eaten, world units; eating applies it twice
  float time = 0.0f;    // game seconds until the deferred request made when eaten

  static void fields(host::Fields<Sieni>& f);
};

// A point set in the scene editor; nothing in the game reads it.
class Tp : public host::Component {
 public:
  glm::vec3 pos{0.0f};

  static void fields(host::Fields<Tp>& f);
};

// On bullet templates.
class Bullet : public host::Component {
 public:
  static void fields(host::Fields<Bullet>& f);

  void onContact(const host::Contact& contact) override;
};

// Registers Money, Sieni, Tp and Bullet.
void registerMarkers(host::Registry& registry);

}  // namespace game
