// The starting item chooser of the customization screens. Its first frame lays out the strip of
// ItemCustomizeButton copies (numbers 1 to 24) in "Itemscroll content"; a click on one stores its
// number under "StartingItem", which the next level reads.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class ItemCustomize : public host::Component {
 public:
  static void fields(host::Fields<ItemCustomize>& f);

  void onFirstFrame() override;

  // Stores `set` as the chosen starting item.
  void SetStartingItem(int set);
};

void registerItemCustomize(host::Registry& registry);

}  // namespace game
