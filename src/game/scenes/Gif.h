// A flipbook on an image widget: two frames per second of game time, round and round. Its first
// frame sets the time scale to 1, so a flipbook scene (the splash) plays at normal speed even
// when the scene before it left time slowed.
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Texture.h"
#include "host/Widgets.h"

namespace game {

class Gif : public host::Component {
 public:
  static constexpr float kSecondsPerFrame = 0.5f;  // game time

  host::Ref<host::Image> image;      // shows the frames
  std::vector<host::Asset> sprites;  // the frames, picture files in order
  int spriteint = 0;                 // the next frame to show
  float timefloat = 0.0f;            // game seconds since the last change

  static void fields(host::Fields<Gif>& f);
  void onFirstFrame() override;
  // An empty list or a missing image fails at the change, which ends that frame's call; the
  // time keeps adding up, so the change comes on the first frame that can make it.
  void onFrame() override;

 private:
  std::vector<host::Picture> pictures_;  // `sprites` decoded once, on the first frame
};

void registerGif(host::Registry& registry);

}  // namespace game
