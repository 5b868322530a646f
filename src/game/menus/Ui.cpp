#include "game/menus/Ui.h"

#include "host/Application.h"
#include "host/Scene.h"

namespace game {

void Ui::fields(host::Fields<Ui>& f) {
  f.handler("loadscene", &Ui::loadscene);
  f.handler("Quit", &Ui::Quit);
}

void Ui::loadscene(std::string scene) { host::scene::load(scene); }

void Ui::Quit() { host::application::quit(); }

void registerUi(host::Registry& registry) { registry.component<Ui>("Ui"); }

}  // namespace game
