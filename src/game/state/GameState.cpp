#include "game/state/GameState.h"

namespace game {

void registerGameState(host::Registry&) {}

void resetGameState() {}

}  // namespace game
