// The arena mode: several level layouts kept in one scene, one shown at a time. On its first
// frame `Arena` shows a random layout; then once a real second it compares the game-wide kill
// count with its goal, and when the goal is reached it switches to another random layout, puts
// the player back at the centre with an empty hand, and raises the goal by 50. The kill count
// is never reset here, so the switches come at 15, 65, 115 … kills.
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/Registry.h"
#include "host/Routine.h"

namespace game {

class Arena : public host::Component {
 public:
  // Scene fields.
  host::Object player;               // the player object, or none
  std::vector<host::Object> Arenas;  // the layouts; one is active after a successful switch
  int GetKills = 15;                 // the kill count at which the next switch happens

  static void fields(host::Fields<Arena>& f);

  void onFirstFrame() override;

  // Empties the hand slot, deactivates every layout and activates a random one other than the
  // current, then moves the player to the centre. A layout is drawn at most 64 times: with a
  // single layout (or very bad luck) none stays active and `level` keeps its value.
  void CreateLevel();

  // A new match routine: one real second later it switches when the kill goal is reached, then
  // starts its successor and ends. The caller starts it.
  host::Routine StartMatch();

  // The index of the layout made active last; -1 before the first.
  int activeLevel() const { return level; }

 private:
  int level = -1;
};

// Registers Arena.
void registerArena(host::Registry& registry);

}  // namespace game
