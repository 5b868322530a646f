// An enemy that chases the player over the navigation mesh and dies with rewards.
//
// Each frame an enemy first counts its attack timer on and handles its death (once its health is
// gone: it drops its gun, leaves its remains, pays and counts the kill once, and asks again
// every frame to be removed 0.01 game seconds later), then attacks: a punch when bare-handed,
// or one of the three firing patterns of the gun it carries. Both attacks look along one ray
// that starts a unit in front of the enemy. Player bullets and hard-thrown objects hurt it on
// contact. Where it walks is the business of its walk routine (EnemyWalk.cpp), one pass after
// another in one routine.
#pragma once

#include "host/Animator.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Routine.h"

namespace game {

class Enemy : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the health each enemy starts with; it
  // grows with every enemy death.
  static float maxenemyhp;

  // Scene fields, in the order the scene editor lists them.
  host::Ref<host::NavMeshAgent> Agent;  // driven only by the walk routine
  host::Object pelaaja;                 // the object named "Player", found on the first frame
  host::Object pelaaja2;                // "Player (1)" when the scene has one, else pelaaja
  host::Template DestroyGameObject;     // the remains left where the enemy dies
  bool dgame = false;                   // the death has been paid for
  host::Object HoldingObject;           // the carried gun (a child), or none: bare hands
  float enemyhp = 2.0f;                 // health; replaced on the first frame
  float timetoshoot = 0.0f;             // game seconds since the last attack
  host::Template Bullet;                // the enemy's bullet, with a rigid body
  // The body's animator: the walk routine sets its bool "IDLE" (and "Speed" while chasing); the
  // triggers "Punch", "Shoot" and "Hit" play an attack or a blow. Without it the enemy stops
  // deciding where to walk.
  host::Ref<host::Animator> anim;
  float LookAtFloat = 12.0f;  // m, the distance an armed enemy holds at; drawn on the first frame
  host::Template Effect;      // the hit effect left at a contact point

  static void fields(host::Fields<Enemy>& f);

  void onFirstFrame() override;
  void onFrame() override;
  void onContact(const host::Contact& contact) override;

  // The walk routine for this enemy: a movement decision, then a wait that grows with the
  // distance to the first player, over and over until a decision fails. The first frame starts
  // it.
  host::Routine Walk();

 private:
  void deathStep();
  void attackStep();
  void dropGun();
  // True when the ray from one unit in front of the enemy, along its forward axis, meets a
  // collider of an object tagged "Player" within `length` metres.
  bool raySeesPlayer(float length) const;
  // One bullet from the carried gun, pushed sideways by `spread` newtons.
  void fireOne(float spread);
  // The spread gun's seven pellets.
  void firePellets();
  // Plays a clip on the body by its trigger, when the enemy has one.
  void playClip(const host::AnimatorParameter& trigger);
};

// Registers Enemy.
void registerEnemy(host::Registry& registry);

}  // namespace game
