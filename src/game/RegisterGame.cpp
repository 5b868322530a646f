#include "game/RegisterGame.h"

#include "game/state/GameState.h"

namespace game {

void registerGame(host::Registry& registry) { registerGameState(registry); }

}  // namespace game
