// A scene object that goes when the thing it is set against touches it (a balloon a creature
// of its colour bursts): `gtag` is a tag or a creature variant name (see VariantMatch.h).
#pragma once

#include <string>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/Registry.h"

namespace game {

class Destroywith : public host::Component {
 public:
  std::string gtag;

  static void fields(host::Fields<Destroywith>& f);
  // Removed at the end of the frame when `gtag` names the other object.
  void onContact(const host::Contact& contact) override;
};

void registerDestroywith(host::Registry& registry);

}  // namespace game
