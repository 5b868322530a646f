// The settings menu: look sensitivity, volume, crosshair and screen settings, and the handlers
// its buttons and toggles call. For now it carries the scene and quit handlers that the death
// screen's and the first scene's buttons are bound to.
#pragma once

#include <string>

#include "host/Component.h"
#include "host/Registry.h"

namespace game {

class Ui : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the master volume 0..1 of the game's
  // sounds; a flag nothing reads; the index of the last screen resolution chosen.
  static float AudioVolume;
  static bool Ftime;
  static int resoid;

  static void fields(host::Fields<Ui>& f);

  // Button handlers: load that scene, replacing the current one; quit the application.
  void loadscene(std::string scene);
  void Quit();
};

void registerUi(host::Registry& registry);

}  // namespace game
