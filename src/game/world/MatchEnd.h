// The end of an arena match on the screen: when the kill goal of its `Arena` has moved on (a
// match was won and the next layout came), `MatchEnd` shows its banner for a few real seconds
// with a WATCH REPLAY button, R on the keyboard, so that the run so far can be watched again at
// its game-time pace; the game goes on meanwhile and afterwards.
#pragma once

#include "game/world/Arena.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace game {

class MatchEnd : public host::Component {
 public:
  host::Ref<Arena> arena;          // whose goal tells a match was won
  host::Ref<host::Canvas> Banner;  // shown after a win, hidden otherwise
  float ShowSeconds = 5.0f;        // real seconds, as slow time must not keep it up longer

  static void fields(host::Fields<MatchEnd>& f);
  void onFirstFrame() override;
  void onFrame() override;

  // The banner's button and key.
  void WatchReplay();

 private:
  int goal_ = -1;          // the goal when the banner was last settled
  double shownUntil_ = 0;  // real time
};

// Registers MatchEnd.
void registerMatchEnd(host::Registry& registry);

}  // namespace game
