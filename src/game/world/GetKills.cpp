/*
 * Polls the shared kill count each frame and removes its object at the threshold.
 */
#include "game/world/GetKills.h"

#include "game/player/Player.h"
#include "host/Scene.h"

namespace game {

void GetKills::fields(host::Fields<GetKills>& f) { f("NeedKills", &GetKills::NeedKills); }

void GetKills::onFrame() {
  // A count that jumps past NeedKills between two frames still passes.
  if (Player::KillCount >= NeedKills) host::scene::remove(object());
}

void registerGetKills(host::Registry& registry) { registry.component<GetKills>("GetKills"); }

}  // namespace game
