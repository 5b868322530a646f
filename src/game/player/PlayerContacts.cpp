// What touching things does to the player: enemy bullets and the marker components' pickups.
#include "game/player/Player.h"

namespace game {

void Player::contactFields(host::Fields<Player>&) {}

}  // namespace game
