// The words the game's code shares with its scenes and templates: the tags objects carry, the
// names of the objects the code finds by name, and the input names of the touch controls.
// Scenes spell the same words, so renaming one here is a change to the content too. Names that
// only one component uses (its own captions, the overlay it builds) stay in that component.
//
// Tags are views on literals, so testing one costs a comparison and builds nothing; input names
// are host::input::Name constants, each resolved once on its first use.
#pragma once

#include <string_view>

#include "host/Input.h"

namespace game {

namespace tags {

// What an object carries when its scene gives it no tag: plain scenery.
inline constexpr std::string_view kUntagged = "Untagged";

inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kBullet = "Bullet";            // a player's bullet
inline constexpr std::string_view kEnemyBullet = "EnemyBullet";  // costs the player 1 health
inline constexpr std::string_view kFriendly = "Friendly";        // hurts an enemy when thrown

// Things the player uses, buys or carries.
inline constexpr std::string_view kItem = "Item";
inline constexpr std::string_view kGun = "Gun";
inline constexpr std::string_view kMelee = "Melee";
inline constexpr std::string_view kKurkkumopo = "Kurkkumopo";
inline constexpr std::string_view kMoney = "Money";
inline constexpr std::string_view kHp = "Hp";  // a health pickup
inline constexpr std::string_view kPlaySound = "PlaySound";
inline constexpr std::string_view kSieni = "Sieni";
inline constexpr std::string_view kBuy = "Buy";  // an offer stand

}  // namespace tags

namespace objects {

inline constexpr std::string_view kPlayer = "Player";
// A second player object some scenes have; enemies measure the distance to both.
inline constexpr std::string_view kSecondPlayer = "Player (1)";
inline constexpr std::string_view kPentagram = "Pentagram";
// The rank display, which survives scene loads.
inline constexpr std::string_view kRank = "Rank";
// The level's spawner, which also carries the level's mission list.
inline constexpr std::string_view kSpawner = "Spawner";

}  // namespace objects

namespace inputs {

// What the on-screen controls feed on touch devices, in place of the desktop's axes and buttons.
inline const host::input::Name kMobileHorizontal{"mobileHorizontal"};
inline const host::input::Name kMobileVertical{"mobileVertical"};
inline const host::input::Name kMobileFire1{"mobileFire1"};
inline const host::input::Name kMobileFire2{"mobileFire2"};

}  // namespace inputs

}  // namespace game
