// The level-start effect chosen on the customization screen: on its first frame the object
// carrying this makes a copy of effects[chosen number] where it stands, removes itself, and the
// copy goes 1.1 game seconds later. An empty element shows nothing (effect 0 may be empty).
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Effects : public host::Component {
 public:
  std::vector<host::Template> effects;  // by effect number, 0 to 24; elements may be empty

  static void fields(host::Fields<Effects>& f);
  // A stored number outside the list ends the call and the object stays.
  void onFirstFrame() override;
};

void registerEffects(host::Registry& registry);

}  // namespace game
