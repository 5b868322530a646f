/*
 * Writes Rank's game-wide values into a label every frame, reading them without needing a Rank
 * component.
 */
#include "game/menus/ShowRank.h"

#include "game/menus/Rank.h"
#include "host/Text.h"

namespace game {

void ShowRank::fields(host::Fields<ShowRank>& f) { f("text", &ShowRank::text); }

// Rank 3 with 40 of 575 experience and 12 kills gives "3<br>40/575<br>12".
std::string ShowRank::format() {
  return host::text::formatInt(Rank::RANK) + "<br>" + host::text::formatFloat(Rank::XP[0]) + "/" +
         host::text::formatFloat(Rank::XP[1]) + "<br>" + host::text::formatInt(Rank::KILLS);
}

void ShowRank::onFrame() { text->text = format(); }

void registerShowRank(host::Registry& registry) { registry.component<ShowRank>("ShowRank"); }

}  // namespace game
