// The arena's kill goal on the screen: `ArenaGoal` writes the goal of its `Arena` into a label,
// again whenever the goal has moved on (the text is only built then, not every frame).
#pragma once

#include "game/world/Arena.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace game {

class ArenaGoal : public host::Component {
 public:
  host::Ref<Arena> arena;       // whose goal is shown
  host::Ref<host::Label> Text;  // where

  static void fields(host::Fields<ArenaGoal>& f);
  void onFrame() override;

 private:
  int shown_ = -1;  // the goal the label shows now; -1 before the first write
};

// Registers ArenaGoal.
void registerArenaGoal(host::Registry& registry);

}  // namespace game
