/*
 * Hands a click on one button of the strip to the chooser, passing the button's own id as the item
 * number to store.
 */
#include "game/menus/ItemCustomizeButton.h"

namespace game {

void ItemCustomizeButton::fields(host::Fields<ItemCustomizeButton>& f) {
  f("itemCustomize", &ItemCustomizeButton::itemCustomize);
  // Adds the fields that CustomizeButton shares with its subclasses to this component's own list.
  sharedFields(f);
  f.handler("ButtonVoid", &ItemCustomizeButton::ButtonVoid);
}

void ItemCustomizeButton::ButtonVoid() {
  if (ItemCustomize* chooser = itemCustomize.get()) chooser->SetStartingItem(id);
}

void registerItemCustomizeButton(host::Registry& registry) {
  registry.component<ItemCustomizeButton>("ItemCustomizeButton");
}

}  // namespace game
