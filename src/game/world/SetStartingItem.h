// The starting item chosen on the customization screen, placed one unit in front of the player
// when a level begins. Number 0 is no item, so element 0 of StartingWeapon is never used.
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class SetStartingItem : public host::Component {
 public:
  std::vector<host::Template> StartingWeapon;  // by item number, 0 to 24

  static void fields(host::Fields<SetStartingItem>& f);
  // A stored number outside the list ends the call; so does a level without "Player".
  void onFirstFrame() override;
};

void registerSetStartingItem(host::Registry& registry);

}  // namespace game
