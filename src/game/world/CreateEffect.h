// A marker that effect templates carry; it has no data and does nothing of its own.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class CreateEffect : public host::Component {
 public:
  static void fields(host::Fields<CreateEffect>& f);
};

void registerCreateEffect(host::Registry& registry);

}  // namespace game
