// A mission zone: a trigger area that completes the missions of the level's list (the Mlista on
// the object named "Spawner") whose text is `mission` when the player walks in. A mission pays
// its reward the first time only; the zone stays and can be entered again for nothing.
#pragma once

#include <string>

#include "game/menus/Mlista.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class TriggerMlista : public host::Component {
 public:
  // Scene field: the text of the mission this zone completes, exactly as the list spells it.
  std::string mission;

  static void fields(host::Fields<TriggerMlista>& f);

  void onFirstFrame() override;
  void onTriggerEnter(const host::Collider& other) override;

 private:
  host::Ref<Mlista> mlista;  // the level's list, found on the first frame; empty when it has none
};

// Registers TriggerMlista.
void registerTriggerMlista(host::Registry& registry);

}  // namespace game
