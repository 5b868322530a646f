// Look-at prompts and buying: the offer of the stand ahead and its purchase, and the prompt for
// whatever usable object the player looks at.
#include "game/player/Player.h"

namespace game {

void Player::offerFields(host::Fields<Player>&) {}

// The offer label and the purchase at the stand ahead. Not built yet.
void Player::offerAndPurchase() {}

// The prompt and indicator for what the player looks at. Not built yet.
void Player::prompt() {}

}  // namespace game
