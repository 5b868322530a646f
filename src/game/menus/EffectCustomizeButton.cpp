/*
 * Hands a click to the chooser, which stores the number; the base class tints the button from that
 * stored value.
 */
#include "game/menus/EffectCustomizeButton.h"

namespace game {

void EffectCustomizeButton::fields(host::Fields<EffectCustomizeButton>& f) {
  f("effectCustomize", &EffectCustomizeButton::effectCustomize);
  // Adds the fields declared in the base class, id among them.
  sharedFields(f);
  f.handler("ButtonVoid", &EffectCustomizeButton::ButtonVoid);
}

void EffectCustomizeButton::ButtonVoid() {
  if (EffectCustomize* chooser = effectCustomize.get()) chooser->SetStartingEffect(id);
}

void registerEffectCustomizeButton(host::Registry& registry) {
  registry.component<EffectCustomizeButton>("EffectCustomizeButton");
}

}  // namespace game
