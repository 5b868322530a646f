// A creature the player can pick up, carry in the hand slot and throw. While carried it loops its
// voice, and two kinds help: kind 2 heals the player a little every frame, kind 7 lifts the player
// along its own up axis during the first game second of each carry. The hand slot sets `onhand`
// in every frame of carrying and calls Fire2() when it throws the creature. Touching an enemy
// hurts it; entering the pentagram's trigger seats the five kinds that belong there (0, 1, 2, 3
// and 5) on their kind's place for good, frozen and with the box collider off.
#pragma once

#include <vector>

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Kurkkumopo : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  host::Ref<host::AudioSource> audioSource;  // the creature's voice
  // 0: loops while carried; 1: played when thrown.
  std::vector<host::Asset> audioClips;
  float MoveSpeed = 10.0f;        // units per second; the carrying player walks at 1.5 × this
  bool onhand = false;            // carried this frame; the hand slot sets it, Fire2() clears it
  int id = 0;                     // the creature's kind, 0 to 7
  bool canattack = true;          // touching an enemy hurts it
  host::Ref<host::Rigidbody> Rb;  // its own body, found on the first frame
  float OnHandTime = 0.0f;        // game seconds since it was taken into the hand

  static void fields(host::Fields<Kurkkumopo>& f);

  void onFirstFrame() override;
  void onFrame() override;
  void onTriggerEnter(const host::Collider& other) override;
  void onContact(const host::Contact& contact) override;

  // The hand slot throws the creature: it is no longer carried, the loop stops and the throw
  // sound plays.
  void Fire2();

 private:
  // The player the lifting creature raises, found by name the first time it lifts and kept
  // while that object lives (a removed object reads as none and is looked up again).
  host::Object player_;
};

// Registers Kurkkumopo.
void registerKurkkumopo(host::Registry& registry);

}  // namespace game
