/*
 * Registers a component whose field list is empty, so it binds nothing.
 */
#include "game/world/CreateEffect.h"

namespace game {

void CreateEffect::fields(host::Fields<CreateEffect>&) {}

void registerCreateEffect(host::Registry& registry) {
  registry.component<CreateEffect>("CreateEffect");
}

}  // namespace game
