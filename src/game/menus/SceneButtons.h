// What the buttons of a screen other than the settings menu call (the death screen's "try again",
// "leave" and "watch replay"): load a scene, quit, watch the level's recording. The settings menu
// has the same handlers, but a menu brings its stored settings back and writes them every frame,
// which a death screen must not do.
#pragma once

#include <string>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class SceneButtons : public host::Component {
 public:
  static void fields(host::Fields<SceneButtons>& f);

  // Loads that scene, replacing the current one.
  void loadscene(std::string scene);
  void Quit();
  // Shows the run so far again, at its game-time pace; the game goes on here afterwards.
  void WatchReplay();
};

void registerSceneButtons(host::Registry& registry);

}  // namespace game
