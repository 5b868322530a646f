// Guns and melee: the held gun's firing patterns, the punch with an empty hand and the strike of
// a held melee object.
#include "game/player/Player.h"

namespace game {

// A punch with an empty hand, or a hit with a held melee object. Not built yet.
void Player::punchAndMelee() {}

}  // namespace game
