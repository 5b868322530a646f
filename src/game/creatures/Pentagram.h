// The pentagram: a trigger area (its object is named "Pentagram") where creatures are seated on
// their kind's place. Once five are seated it holds the game still — time scale 0 in every frame,
// the cursor free — with the chooser panel shown until one of its five buttons calls
// ChooseAKurkkumopo: a calm end (spawning off), health down to 1, one of the two scene effects
// (LiekkiVesi) switched on, or a crowd of 15 to 19 copies of Npc. Each choice resets the count.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Pentagram : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  std::vector<glm::vec3> Position;       // world seat of each creature kind, indexed by its id, m
  int Kurkkumopot = 0;                   // creatures seated since the last choice
  host::Object ChooseKurkkumopo;         // the chooser panel, inactive until five are seated
  std::vector<host::Object> LiekkiVesi;  // [0] for choice 2, [1] for choice 3
  host::Template Npc;                    // copied by choice 4

  static void fields(host::Fields<Pentagram>& f);

  void onFrame() override;

  // The chooser's buttons, with 0 to 4; any other number only closes the chooser.
  void ChooseAKurkkumopo(int kurkkumopo);
};

// Registers Pentagram.
void registerPentagram(host::Registry& registry);

}  // namespace game
