/*
 * Removes its object on contact with whatever its single name matches.
 */
#include "game/world/Destroywith.h"

#include "game/world/VariantMatch.h"
#include "host/Scene.h"

namespace game {

void Destroywith::fields(host::Fields<Destroywith>& f) { f("gtag", &Destroywith::gtag); }

void Destroywith::onContact(const host::Contact& contact) {
  // The bound is kLastPolice here, while Destoryswith passes kLastColoured.
  if (variants::matches(gtag, contact.other, variants::kLastPolice)) host::scene::remove(object());
}

void registerDestroywith(host::Registry& registry) {
  registry.component<Destroywith>("Destroywith");
}

}  // namespace game
