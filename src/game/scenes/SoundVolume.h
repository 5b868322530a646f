// Gives a sound source the game-wide volume (Ui::AudioVolume) on its first frame. A later change
// of the volume does not reach it: effects and level sounds are short-lived.
#pragma once

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class SoundVolume : public host::Component {
 public:
  host::Ref<host::AudioSource> audioSource;

  static void fields(host::Fields<SoundVolume>& f);
  void onFirstFrame() override;
};

void registerSoundVolume(host::Registry& registry);

}  // namespace game
