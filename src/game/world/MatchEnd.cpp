/*
 * Watches the arena's goal and, when it changes, opens a banner for a limited real time, during
 * which R starts the replay.
 */
#include "game/world/MatchEnd.h"

#include "host/Application.h"
#include "host/Input.h"
#include "host/Time.h"

namespace game {

void MatchEnd::fields(host::Fields<MatchEnd>& f) {
  f("arena", &MatchEnd::arena)("Banner", &MatchEnd::Banner);
  f("ShowSeconds", &MatchEnd::ShowSeconds);
  f.handler("WatchReplay", &MatchEnd::WatchReplay);
}

void MatchEnd::onFirstFrame() {
  // Taking the present goal as the baseline keeps it from raising the banner by itself.
  goal_ = arena->GetKills;
  Banner->setEnabled(false);
}

void MatchEnd::onFrame() {
  const double now = host::time::realTime();
  if (arena->GetKills != goal_) {
    goal_ = arena->GetKills;
    // Another change while the banner is up restarts the full time.
    shownUntil_ = now + ShowSeconds;
    Banner->setEnabled(true);
  }
  if (!Banner->enabled()) return;
  if (now >= shownUntil_) {
    Banner->setEnabled(false);
    return;
  }
  if (host::input::keyPressed(host::Key::R)) WatchReplay();
}

void MatchEnd::WatchReplay() {
  Banner->setEnabled(false);
  host::application::watchReplay();
}

void registerMatchEnd(host::Registry& registry) { registry.component<MatchEnd>("MatchEnd"); }

}  // namespace game
