/*
 * Forwards the clicks of a screen's buttons straight to the host's scene and application calls,
 * holding no state of its own.
 */
#include "game/menus/SceneButtons.h"

#include "host/Application.h"
#include "host/Scene.h"

namespace game {

void SceneButtons::fields(host::Fields<SceneButtons>& f) {
  // Scenes bind to these strings, so renaming one breaks the buttons that use it.
  f.handler("loadscene", &SceneButtons::loadscene);
  f.handler("Quit", &SceneButtons::Quit);
  f.handler("WatchReplay", &SceneButtons::WatchReplay);
}

void SceneButtons::loadscene(std::string scene) { host::scene::load(scene); }

void SceneButtons::Quit() { host::application::quit(); }

void SceneButtons::WatchReplay() { host::application::watchReplay(); }

void registerSceneButtons(host::Registry& registry) {
  registry.component<SceneButtons>("SceneButtons");
}

}  // namespace game
