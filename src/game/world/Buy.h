// An offer stand: an object tagged "Buy" that sells copies of one template. The player's offer
// ray shows the stand's details and price and buys from it; a stand stays closed while its
// `Block` object exists (a door, a crate to break), and opens once that object is gone.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Buy : public host::Component {
 public:
  int Cost = 0;           // price in money
  host::Template BuyObj;  // what the stand sells; each purchase makes a new copy
  host::Object Block;     // while this exists the stand neither shows its offer nor sells

  static void fields(host::Fields<Buy>& f);
};

// Registers Buy.
void registerBuy(host::Registry& registry);

}  // namespace game
