// A spawner set off by touch (a crate that drops coins when the player bumps it): when an object
// tagged `gtag` touches it, at most once every 3 game seconds from its creation on, it makes a
// copy of one of its templates, drawn at random, 1 m above itself and unturned, and recoils
// backward on its own rigid body.
#pragma once

#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"

namespace game {

class SpawnOnTouch : public host::Component {
 public:
  std::string gtag;
  std::vector<host::Template> gspawn;

  static void fields(host::Fields<SpawnOnTouch>& f);
  void onFrame() override;
  void onContact(const host::Contact& contact) override;

 private:
  float time = 0.0f;  // game seconds since creation or the last trigger
};

void registerSpawnOnTouch(host::Registry& registry);

}  // namespace game
