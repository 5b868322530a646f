// The splash scene's timer: two seconds of game time after the splash appears, the main menu
// ("0") loads. It counts game time, so a scale below 1 left over from before its creation would
// stretch the wait; it sets the scale back to 1 when it is created, and the wait is two seconds
// from the frame after that.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace game {

class Splashscreen : public host::Component {
 public:
  float time = 0;  // game seconds spent in the splash scene

  static void fields(host::Fields<Splashscreen>& f);

  void onCreate() override;
  // Asks for the menu on every frame from the two-second mark until the load takes effect.
  void onFrame() override;
};

void registerSplashscreen(host::Registry& registry);

}  // namespace game
