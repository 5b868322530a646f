// A button of the effect strip (see CustomizeButton.h); a click chooses its number.
#pragma once

#include "game/menus/CustomizeButton.h"
#include "game/menus/EffectCustomize.h"
#include "host/Registry.h"

namespace game {

class EffectCustomizeButton : public CustomizeButton {
 public:
  host::Ref<EffectCustomize> effectCustomize;  // the chooser, shared by the copies of the template

  EffectCustomizeButton() : CustomizeButton(storekeys::kEffect, storekeys::kEffectDefault) {}
  static void fields(host::Fields<EffectCustomizeButton>& f);

  // Bound to the button's click. Nothing without a chooser.
  void ButtonVoid();
};

void registerEffectCustomizeButton(host::Registry& registry);

}  // namespace game
