// The effect chooser of the customization screens. Its first frame lays out the strip of
// EffectCustomizeButton copies (numbers 1 to 24) in "Effectscroll content"; a click on one stores
// its number under "Effect", which the next level reads.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class EffectCustomize : public host::Component {
 public:
  static void fields(host::Fields<EffectCustomize>& f);

  void onFirstFrame() override;

  // Stores `set` as the chosen effect.
  void SetStartingEffect(int set);
};

void registerEffectCustomize(host::Registry& registry);

}  // namespace game
