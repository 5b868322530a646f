// The hand slot: what the player carries, picks up and uses on the spot, and where the held
// object sits in front of the view.
#include "game/player/Player.h"

namespace game {

void Player::handSlotFields(host::Fields<Player>&) {}

// The held object's per-frame handling: carrying, throwing and firing. Not built yet.
void Player::handSlotAndFiring() {}

// Picking up, eating or using what the player looks at. Not built yet.
void Player::pickUp() {}

// Where the held object sits in front of the view. Not built yet.
void Player::holdPose() {}

}  // namespace game
