// The game's one entry point for the two programs: registers every component kind and every
// game-wide variable, one call per subsystem.
#pragma once

#include "host/Registry.h"

namespace game {

void registerGame(host::Registry& registry);

}  // namespace game
