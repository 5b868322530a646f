// A button of the starting item strip (see CustomizeButton.h); a click chooses its number.
#pragma once

#include "game/menus/CustomizeButton.h"
#include "game/menus/ItemCustomize.h"
#include "host/Registry.h"

namespace game {

class ItemCustomizeButton : public CustomizeButton {
 public:
  host::Ref<ItemCustomize> itemCustomize;  // the chooser, shared by the copies of the template

  ItemCustomizeButton()
      : CustomizeButton(storekeys::kStartingItem, storekeys::kStartingItemDefault) {}
  static void fields(host::Fields<ItemCustomizeButton>& f);

  // Bound to the button's click. Nothing without a chooser.
  void ButtonVoid();
};

void registerItemCustomizeButton(host::Registry& registry);

}  // namespace game
