// A friendly character: it wanders over the navigation mesh from one of the level spawner's
// spawn points to another, drawn at random; within 8 m of its destination it draws the next
// (which may be the same one again). It dies as a guard does (GuardContact.h). Tagged
// "Friendly", it is itself a hard hit while it moves fast, so it hurts the enemies and kills the
// guards and other friendly characters it runs into.
#pragma once

#include "game/world/Spawner.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Friendly : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  host::Ref<host::NavMeshAgent> Agent;
  host::Ref<Spawner> spawner;        // the level's spawner, found by name on the first frame
  int randomint = 0;                 // index of the destination in spawner->SpawnPoint
  host::Template DestroyGameObject;  // the remains left where the character dies
  bool dgame = false;                // the character has died

  static void fields(host::Fields<Friendly>& f);

  void onFirstFrame() override;
  void onFrame() override;
  void onContact(const host::Contact& contact) override;

 private:
  void drawDestination();
};

// Registers Friendly.
void registerFriendly(host::Registry& registry);

}  // namespace game
