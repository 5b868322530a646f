#include "game/scenes/LookAt.h"

#include "game/player/Player.h"
#include "game/shared/Names.h"
#include "host/Scene.h"

namespace game {

void lookat::fields(host::Fields<lookat>& f) {
  f("lookobject", &lookat::lookobject)("lockx", &lookat::lockx);
  f("startpos", &lookat::startpos)("plusy", &lookat::plusy);
}

void lookat::onCreate() {
  if (lookobject) return;
  lookobject = host::scene::find(objects::kPlayer);
  // A sign with nobody to face has no place in the scene (a menu or a test without a player).
  if (!lookobject) host::scene::removeNow(object());
}

void lookat::onFrame() {
  host::Object self = object();
  const glm::vec3 p = self.position();
  const glm::vec3 l = lookobject.position();
  const bool turns = p != startpos && self != Player::GameObjectOnHand;
  if (turns && lockx) {
    self.lookAt({l.x, p.y + plusy, l.z});
  } else if (turns) {
    if (glm::distance(p, l) > kFarMetres && plusy != 0.0f)
      self.lookAt(l + self.up() * plusy);
    else
      self.lookAt(l);
  }
  if (self.position().y < kLostBelowMetres) self.setPosition(startpos);
}

void registerLookat(host::Registry& registry) { registry.component<lookat>("lookat"); }

}  // namespace game
