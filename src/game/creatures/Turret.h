// A turret: an automatic gun with 15 shots that sits on a parent object (its stand, or whatever
// carries it). It looks for enemies within 6 m straight ahead and a little to either side,
// turns onto the first it sees and fires at most every 0.35 game seconds; between shots every
// physics step eases it back toward its parent's rotation. Spent, it empties the player's hand
// slot in every frame and is removed after one game second.
#pragma once

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Turret : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  int Ammo = 15;                            // shots left
  float ReadyToShoot = 0.0f;                // game seconds since the last shot
  host::Template Bullet;                    // the turret's bullet, with a rigid body
  host::Asset GunSound;                     // played at each shot
  host::Ref<host::AudioSource> GameAudioS;  // plays GunSound

  static void fields(host::Fields<Turret>& f);

  void onPhysicsStep() override;
  void onFrame() override;

  // One shot along the turret's facing.
  void Shoot();

 private:
  void search();
};

// Registers Turret.
void registerTurret(host::Registry& registry);

}  // namespace game
