/*
 * Shows the level's missions in a label while a key is held, rebuilding the whole text on each
 * such frame from the mission texts and the game-wide done flags. A flag set elsewhere therefore
 * appears on the next held frame without any notification.
 */
#include "game/menus/Mlista.h"

#include <algorithm>
#include <string>

#include "host/Input.h"
#include "host/Log.h"

namespace game {

namespace {

constexpr const char* kHeading = "Mission List <br>";
constexpr const char* kDoneColour = "<#00FF00>";
constexpr const char* kOpenColour = "<#FF0000>";
constexpr const char* kLineBreak = "<br>";

}  // namespace

void Mlista::fields(host::Fields<Mlista>& f) {
  f("missionstring", &Mlista::missionstring)("givemoney", &Mlista::givemoney);
  f("tablist", &Mlista::tablist);
}

// The shorter list wins: 12 texts against 10 slots give 10, 3 texts give 3. Loops bounded by this
// stay inside both.
std::size_t Mlista::missionCount() const { return std::min(missionstring.size(), done.size()); }

void Mlista::onFirstFrame() {
  if (missionstring.size() > done.size())
    host::log::warning("\"" + object().name() + "\" lists " + std::to_string(missionstring.size()) +
                       " missions; only the first " + std::to_string(done.size()) +
                       " are shown and can be done");
  appendLines(*tablist);
}

void Mlista::onFrame() {
  host::Label& label = *tablist;
  if (host::input::held(host::input::kMlista)) {
    // Assigning keeps the text's storage, so a held key rebuilds the list without allocating
    // once the longest text has been seen.
    label.text = kHeading;
    // Must follow the assignment of the heading, because this only appends; otherwise the text
    // would grow every frame.
    appendLines(label);
    label.setEnabled(true);
  } else {
    label.setEnabled(false);
  }
}

void Mlista::appendLines(host::Label& label) const {
  for (std::size_t i = 0; i < missionCount(); ++i) {
    // Each line opens with its own colour tag, so the colour of the line before does not carry
    // over.
    label.text += done[i] ? kDoneColour : kOpenColour;
    label.text += missionstring[i];
    label.text += kLineBreak;
  }
}

void registerMlista(host::Registry& registry) { registry.component<Mlista>("Mlista"); }

}  // namespace game
