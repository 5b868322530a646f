// A gun lying in the world (tagged "Gun", with a rigid body and a box collider). It carries the
// weapon's numbers that the hand slot, the offer stands and the enemies read, and a durability
// `hp`: a player's bullet destroys it outright, hard hits against enemies cost 0.5 each, and a
// decaying gun loses 0.1 every game second. The decay routine restarts itself each second, so
// every started routine keeps its own chain going: a gun decayed twice wears twice as fast.
#pragma once

#include <string>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Routine.h"

namespace game {

class Gun : public host::Component {
 public:
  int id = 0;                    // weapon kind: the firing pattern of the player or an enemy
  std::string gunname;           // shown in the offer prompt
  int ammo = 0;                  // shots left
  float hp = 1.0f;               // durability; the gun is destroyed at 0 or less
  float maxreadytoshoot = 1.0f;  // game seconds between shots
  float movementspeed = 10.0f;   // the player's walking speed while held, units per second
  host::Asset Sound;             // the shot sound
  float posforward = 0.0f;       // held offsets along the camera's forward, right and up
  float posright = 0.0f;
  float posup = 0.0f;
  bool DestroyBool = false;  // start decaying on the first frame

  static void fields(host::Fields<Gun>& f);

  void onFirstFrame() override;
  void onContact(const host::Contact& contact) override;

  // A new decay routine for this gun; the caller starts it on the gun
  // (gun.startRoutine(gun.enumerator())).
  host::Routine enumerator();
};

// Registers Gun.
void registerGun(host::Registry& registry);

}  // namespace game
