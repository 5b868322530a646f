// A spawner that takes what touches it (a fountain that turns a thrown coin into a creature):
// when an object with any of the `gtag` tags touches it, at most once a game second from its
// creation on, it makes a copy of one of its templates, drawn at random, 1 m above itself and
// turned as it is, unless its first template slot is empty; and with `destroyC` it removes the
// touching object, with an optional sound.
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

class SpawnesOnTouch : public host::Component {
 public:
  std::vector<std::string> gtag;
  std::vector<host::Template> gspawn;
  bool destroyC = true;                 // remove the touching object on a trigger
  host::Ref<host::AudioSource> audios;  // optional; played with the removal unless playing

  static void fields(host::Fields<SpawnesOnTouch>& f);
  void onFrame() override;
  void onContact(const host::Contact& contact) override;

 private:
  float time = 0.0f;  // game seconds since creation or the last trigger
};

void registerSpawnesOnTouch(host::Registry& registry);

}  // namespace game
