/*
 * Adds forward × speed × frame time to the position each frame: speed 2 over 0.5 s gives one
 * forward length.
 */
#include "game/scenes/Translate.h"

#include "host/Time.h"

namespace game {

void translate::fields(host::Fields<translate>& f) { f("speed", &translate::speed); }

void translate::onFrame() {
  host::Object self = object();
  self.setPosition(self.position() + self.forward() * speed * host::time::frameTime());
}

void registerTranslate(host::Registry& registry) { registry.component<translate>("translate"); }

}  // namespace game
