#include "game/creatures/Pentagram.h"

#include "game/player/HitFrom.h"
#include "game/player/Player.h"
#include "game/world/Spawner.h"
#include "host/Random.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr int kSeatsToOpen = 5;  // seated creatures that open the chooser
// Choice 4 draws a whole number in [15, 20) after every copy and goes on while it is above the
// copies made: never fewer than 15, never more than 19.
constexpr int kCrowdLeast = 15;
constexpr int kCrowdBound = 20;

void freeCursor(bool free) {
  host::cursor::setLocked(!free);
  host::cursor::setVisible(free);
}

// Back to normal speed with the spawners switched off: the ending every outcome but 1 shares.
void calmEnd() {
  host::time::setTimeScale(1.0f);
  Spawner::SPAWN = false;
}

}  // namespace

void Pentagram::fields(host::Fields<Pentagram>& f) {
  f("Position", &Pentagram::Position)("Kurkkumopot", &Pentagram::Kurkkumopot);
  f("ChooseKurkkumopo", &Pentagram::ChooseKurkkumopo)("LiekkiVesi", &Pentagram::LiekkiVesi);
  f("Npc", &Pentagram::Npc);
  f.handler("ChooseAKurkkumopo", &Pentagram::ChooseAKurkkumopo);
}

void Pentagram::onFrame() {
  // Held every frame, so nothing else that sets the time scale can let the game run on.
  if (Kurkkumopot < kSeatsToOpen) return;
  ChooseKurkkumopo.setActive(true);
  freeCursor(true);
  host::time::setTimeScale(0.0f);
}

void Pentagram::ChooseAKurkkumopo(int kurkkumopo) {
  freeCursor(false);
  switch (kurkkumopo) {
    case 0:
      calmEnd();
      break;
    case 1:
      // The time scale stays at 0; the player's slow time brings it back.
      Player::Hp = 1.0f;
      hitfrom::record(object().position());
      break;
    case 2:
      LiekkiVesi.at(0).setActive(true);
      calmEnd();
      break;
    case 3:
      LiekkiVesi.at(1).setActive(true);
      calmEnd();
      break;
    case 4: {
      const glm::vec3 here = object().position();
      int copies = 0;
      while (copies < host::random::range(kCrowdLeast, kCrowdBound)) {
        host::scene::instantiate(Npc, here, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        ++copies;
      }
      Spawner::SPAWN = false;
      host::time::setTimeScale(1.0f);
      break;
    }
    default:
      break;
  }
  ChooseKurkkumopo.setActive(false);
  Kurkkumopot = 0;
}

void registerPentagram(host::Registry& registry) { registry.component<Pentagram>("Pentagram"); }

}  // namespace game
