/*
 * Binds the stand's price, template and blocking object to their field names.
 */
#include "game/world/Buy.h"

namespace game {

void Buy::fields(host::Fields<Buy>& f) {
  f("Cost", &Buy::Cost)("BuyObj", &Buy::BuyObj)("Block", &Buy::Block);
}

void registerBuy(host::Registry& registry) { registry.component<Buy>("Buy"); }

}  // namespace game
