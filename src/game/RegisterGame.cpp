#include "game/RegisterGame.h"

#include "game/motor/PlayerMotor.h"
#include "game/player/Player.h"
#include "game/state/GameState.h"

namespace game {

void registerGame(host::Registry& registry) {
  registerGameState(registry);
  registerMotor(registry);
  registerPlayer(registry);
}

}  // namespace game
