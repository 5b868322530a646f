/*
 * Copies the game's volume to an audio source once, on the first frame; later changes to
 * Ui::AudioVolume are not followed here.
 */
#include "game/scenes/SoundVolume.h"

#include "game/menus/Ui.h"

namespace game {

void SoundVolume::fields(host::Fields<SoundVolume>& f) {
  f("audioSource", &SoundVolume::audioSource);
}

void SoundVolume::onFirstFrame() { audioSource->setVolume(Ui::AudioVolume); }

void registerSoundVolume(host::Registry& registry) {
  registry.component<SoundVolume>("SoundVolume");
}

}  // namespace game
