// The intro video between the menu and the first level: it plays the streaming folder's
// "cutscene.mp4" at the game's volume and loads the level ("1") when the video has ended, or at
// once when any key or mouse button is down. A video that cannot be opened reads as ended, so a
// missing or damaged file leads straight on; a cutscene without a player leaves only on a key.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Video.h"

namespace game {

class Cutscene : public host::Component {
 public:
  host::Ref<host::VideoPlayer> videoPlayer;  // may be left empty

  static void fields(host::Fields<Cutscene>& f);

  void onFirstFrame() override;
  void onFrame() override;
};

void registerCutscene(host::Registry& registry);

}  // namespace game
