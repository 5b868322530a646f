// One skin button of the weapon-skins screen's strip: it offers skin `id`, shows "RANK n" for the
// rank that unlocks it (skin n needs rank n + 1), opens once the player's rank has reached that
// (decided on its first frame only) and loads its preview picture "gunskin<id>.png" from the
// streaming-assets folder into its second image widget (the first is the frame).
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Routine.h"
#include "host/Widgets.h"

namespace game {

class WeaponCustomize;

class WeaponCustomizeButton : public host::Component {
 public:
  host::Ref<WeaponCustomize> weaponCustomize;  // the chooser, shared by every copy
  int id = 0;                                  // the skin offered; set by the chooser on copies
  host::Ref<host::Button> button;              // found on this object on the first frame

  static void fields(host::Fields<WeaponCustomizeButton>& f);

  void onFirstFrame() override;

  // The click's handler: hands the skin to the chooser.
  void ButtonVoid();
  // Starts the preview picture's loading routine.
  void GetImage();

 private:
  host::Routine loadPicture();
};

// Registers WeaponCustomizeButton.
void registerWeaponCustomizeButton(host::Registry& registry);

}  // namespace game
