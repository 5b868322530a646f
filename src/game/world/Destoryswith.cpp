/*
 * Tests each listed name against whatever touches the object and, on a match, schedules the
 * removal and starts the sound.
 */
#include "game/world/Destoryswith.h"

#include "game/world/VariantMatch.h"
#include "host/Scene.h"

namespace game {

void Destoryswith::fields(host::Fields<Destoryswith>& f) {
  f("gtag", &Destoryswith::gtag)("audios", &Destoryswith::audios);
  f("timetodie", &Destoryswith::timetodie);
}

void Destoryswith::onContact(const host::Contact& contact) {
  for (const std::string& name : gtag) {
    if (!variants::matches(name, contact.other, variants::kLastColoured)) continue;
    // The loop goes on after a match, so two matching names request the removal twice, with the
    // same delay.
    host::scene::remove(object(), timetodie);
    if (host::AudioSource* sound = audios.get(); sound && !sound->isPlaying()) sound->play();
  }
}

void registerDestoryswith(host::Registry& registry) {
  registry.component<Destoryswith>("Destoryswith");
}

}  // namespace game
