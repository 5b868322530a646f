#include "game/world/Arena.h"

#include "game/player/Player.h"
#include "host/Random.h"

namespace game {

namespace {

constexpr int kDraws = 64;                       // draws at most before giving up on a new layout
constexpr glm::vec3 kCentre{0.0f, 1.75f, 0.0f};  // m, where the player starts every layout
constexpr float kCheckSeconds = 1.0f;            // real s between checks: slow time does not delay
constexpr int kGoalStep = 50;                    // kills added to the goal at every switch

}  // namespace

void Arena::fields(host::Fields<Arena>& f) {
  f("player", &Arena::player)("Arenas", &Arena::Arenas)("GetKills", &Arena::GetKills);
}

void Arena::onFirstFrame() {
  CreateLevel();
  startRoutine(StartMatch());
}

void Arena::CreateLevel() {
  // The held object is left where it is, in the old layout's place; the new one starts bare.
  if (player) Player::GameObjectOnHand = host::Object();
  for (host::Object layout : Arenas) layout.setActive(false);

  const int count = static_cast<int>(Arenas.size());
  for (int draw = 0; draw < kDraws; ++draw) {
    const int index = host::random::range(0, count);
    if (index == level) continue;
    level = index;
    Arenas.at(static_cast<std::size_t>(index)).setActive(true);
    break;
  }

  if (player) player.setPosition(kCentre);
}

host::Routine Arena::StartMatch() {
  co_await host::waitRealSeconds(kCheckSeconds);
  if (Player::KillCount >= GetKills) {
    CreateLevel();
    GetKills += kGoalStep;
  }
  startRoutine(StartMatch());
}

void registerArena(host::Registry& registry) { registry.component<Arena>("Arena"); }

}  // namespace game
