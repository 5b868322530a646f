// The mission list: a level's few missions, each paid with money once it is done, shown while
// the player holds the "Mlista" button, one line per mission, red while open and green when done.
//
// The list lives on the level's object named "Spawner"; TriggerMlista zones complete its
// missions by text. Which missions are done is kept by slot (the mission's index in whichever
// list is shown) for the whole process and never stored, so slot 0 done in one level shows
// slot 0 done in every other level's list too.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace game {

class Mlista : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): per mission slot, done and paid.
  static std::array<bool, 10> done;

  // Scene fields. missionstring[i] is mission i's text and its identity (at most 10 are used);
  // givemoney[i] its reward (at least as many as there are missions); tablist the display.
  std::vector<std::string> missionstring;
  std::vector<int> givemoney;
  host::Ref<host::Label> tablist;

  static void fields(host::Fields<Mlista>& f);

  void onFirstFrame() override;
  void onFrame() override;

  // How many of the missions have a slot in `done`: the first 10 at most.
  std::size_t missionCount() const;

 private:
  // Appends one line per mission to the display's text: the colour tag of its state, the
  // mission's text and a line break.
  void appendLines(host::Label& label) const;
};

// Registers Mlista.
void registerMlista(host::Registry& registry);

}  // namespace game
