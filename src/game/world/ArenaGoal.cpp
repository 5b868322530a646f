/*
 * Compares the arena's goal with the last one written and rebuilds the label only when they
 * differ.
 */
#include "game/world/ArenaGoal.h"

#include "host/Text.h"

namespace game {

void ArenaGoal::fields(host::Fields<ArenaGoal>& f) {
  f("arena", &ArenaGoal::arena)("Text", &ArenaGoal::Text);
}

void ArenaGoal::onFrame() {
  const int goal = arena->GetKills;
  // The initial -1 lets even a first goal of 0 be written.
  if (goal == shown_) return;
  Text->text = "Next arena at " + host::text::formatInt(goal) + " kills";
  shown_ = goal;
}

void registerArenaGoal(host::Registry& registry) { registry.component<ArenaGoal>("ArenaGoal"); }

}  // namespace game
