#include "game/menus/TriggerMlista.h"

#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "host/Scene.h"

namespace game {

void TriggerMlista::fields(host::Fields<TriggerMlista>& f) {
  f("mission", &TriggerMlista::mission);
}

void TriggerMlista::onFirstFrame() {
  if (host::Object spawner = host::scene::find(objects::kSpawner))
    mlista = spawner.findComponent<Mlista>();
}

void TriggerMlista::onTriggerEnter(const host::Collider& other) {
  if (!other.object().hasTag(tags::kPlayer)) return;
  // A level without a list makes this a missing reference, which ends the call.
  const Mlista& list = *mlista;
  // Every entry with this text is done at once: a list that names one mission twice pays both.
  for (std::size_t i = 0; i < list.missionCount(); ++i) {
    if (list.missionstring[i] != mission) continue;
    if (!Mlista::done[i]) Player::Money += list.givemoney.at(i);
    Mlista::done[i] = true;
  }
}

void registerTriggerMlista(host::Registry& registry) {
  registry.component<TriggerMlista>("TriggerMlista");
}

}  // namespace game
