// The loading overlay: a picture slideshow over the level that stops game time while it is up.
// It sits on a trigger; the player walking in stops time, shows the overlay (`Loading`) and
// sets the reference time to half a minute from then, and the overlay goes away a minute after
// the reference time, so 1.5 minutes of wall-clock time after the last entry (entering again
// while it is up moves the end). Wall clock, not game time: game time stands still meanwhile,
// and a changed device clock changes the wait. While it is up, the time scale is held at 0 on
// every frame and a new picture, chosen at random, comes every 300 rendered frames. A scene that
// starts with the overlay up keeps it for two minutes from its first frame.
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Texture.h"
#include "host/Time.h"
#include "host/Widgets.h"

namespace game {

class LoadingScreen : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  host::Object Loading;              // the overlay; active while it is up
  host::Ref<host::Image> Image;      // shows the current picture
  std::vector<host::Asset> sprites;  // the slideshow, at least one picture
  host::Ref<host::Image> LoadingBar;
  float LoadingImageFloat = 0;  // the slideshow's frame counter, in steps of 0.01

  host::time::WallTime dateTime;  // the reference time; the overlay hides a minute after it

  static void fields(host::Fields<LoadingScreen>& f);

  void onFirstFrame() override;
  void onTriggerEnter(const host::Collider& other) override;
  void onFrame() override;

 private:
  // A picture index drawn uniformly from the slideshow.
  int drawIndex() const;
  void show(int index);

  std::vector<host::Picture> pictures_;  // sprites, decoded once on the first frame
};

void registerLoadingScreen(host::Registry& registry);

}  // namespace game
