// A barrier that opens at a kill count: `GetKills` removes the object it sits on (with its
// children) as soon as the game-wide kill count has reached `NeedKills`.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class GetKills : public host::Component {
 public:
  int NeedKills = 100;  // the kill count at which the object goes

  static void fields(host::Fields<GetKills>& f);
  void onFrame() override;
};

// Registers GetKills.
void registerGetKills(host::Registry& registry);

}  // namespace game
