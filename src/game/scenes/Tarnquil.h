// The intro chant over the splash: on its first frame the chant (audioClips[0]) starts and the
// image shows kuva[0]; a real second later it shows kuva[1], and a real second after that the
// image is switched off, uncovering what lies beneath (the logo). The waits are real seconds,
// so a slowed or stopped clock does not hold the chant. It runs once: nothing starts it again.
#pragma once

#include <vector>

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Routine.h"
#include "host/Widgets.h"

namespace game {

class Tarnquil : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  host::Ref<host::AudioSource> audioSource;  // plays the chant
  std::vector<host::Asset> audioClips;       // [0]: the chant
  host::Ref<host::Image> image;              // shows the pictures
  std::vector<host::Asset> kuva;             // [0] first, [1] second

  static void fields(host::Fields<Tarnquil>& f);

  void onFirstFrame() override;

  // The chant and its two pictures. A missing source, clip, image or picture ends it at that
  // step.
  host::Routine tarnquil();
};

void registerTarnquil(host::Registry& registry);

}  // namespace game
