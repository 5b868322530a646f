// Game-wide state: the variables every component shares, written Class::name (Player::Hp,
// Spawner::SPAWN, Rank::XP …). Each is a static member of the class that owns it; all of them
// are defined in GameState.cpp, grouped by how long they live. They hold their initial values
// from process start, keep their values across scene loads, and change only through the game's
// own steps (the player's first frame, each spawner's first frame, the rank display, the
// settings menu …). Nothing here is stored between runs; that is the settings store's job
// (StoreKeys.h).
#pragma once

#include "host/Registry.h"

namespace game {

// Registers every game-wide variable by its "Class.name" for the headless runner's dump and
// trace. Repeating it does nothing.
void registerGameState(host::Registry& registry);
// Restores every game-wide variable to its initial value (tests; the game never needs it).
void resetGameState();

}  // namespace game
