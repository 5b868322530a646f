// The rank display: rank, experience and total kills, kept in the settings store.
//
// The component lives on the object named "Rank". The first display of a run loads the stored
// values on its first frame and then survives every scene load; a later scene's own "Rank"
// display removes itself as soon as it is created. Enemy deaths add experience and a kill, then
// call UpdateRank(), which turns enough experience into one new rank, shows the rank-up effect
// under the surviving display and writes rank, experience and kills to the store.
#pragma once

#include <array>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace game {

class Rank : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the current rank; XP[0] the experience
  // gathered towards the next rank and XP[1] what the next rank needs; enemies killed over all
  // runs.
  static int RANK;
  static std::array<float, 2> XP;
  static int KILLS;

  // Scene fields. Texts[0] shows the rank number (the others are not written here); XpImage,
  // when set, is the experience bar; RankUp is the effect shown for 3 game seconds at a rank-up.
  std::vector<host::Ref<host::Label>> Texts;
  host::Ref<host::Image> XpImage;
  host::Template RankUp;

  static void fields(host::Fields<Rank>& f);

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  // Callers first add to XP[0] (and KILLS). Raises the rank by one when XP[0] has reached
  // XP[1] (the experience beyond the need is dropped), then stores RANK, XP[0] and KILLS.
  static void UpdateRank();

  // The experience the rank after `rank` needs: 25 × rank + 500 up to rank 100, then 1500.
  static float needFor(int rank);

 private:
  void showRankAndBar();
};

// Registers Rank.
void registerRank(host::Registry& registry);

}  // namespace game
