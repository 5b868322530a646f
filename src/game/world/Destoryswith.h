// A scene object that goes, optionally with a sound and after a delay, when any of several things
// touches it: each `gtag` entry is a tag or a creature variant name up to "PinkkiKurkkumopo"
// (see VariantMatch.h). Until the delay is up the object keeps working.
#pragma once

#include <string>
#include <vector>

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class Destoryswith : public host::Component {
 public:
  std::vector<std::string> gtag;
  host::Ref<host::AudioSource> audios;  // optional; played on a match unless already playing
  float timetodie = 0.0f;               // game seconds from the touch to the removal

  static void fields(host::Fields<Destoryswith>& f);
  void onContact(const host::Contact& contact) override;
};

void registerDestoryswith(host::Registry& registry);

}  // namespace game
