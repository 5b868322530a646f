// Game-wide state: the variables every component shares (`Class.name`), grouped by how long they
// live. They are defined by the classes that own them; this file registers them for the
// headless runner's dump and restores their initial values for tests.
#pragma once

#include "host/Registry.h"

namespace game {

// Registers every game-wide variable by its `Class.name`.
void registerGameState(host::Registry& registry);
// Restores every game-wide variable to its initial value (tests; the game never needs it).
void resetGameState();

}  // namespace game
