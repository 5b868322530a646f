// The weapon-skins screen's chooser. It shows one weapon model at a time (the parent objects of
// meshRenderers, by weapon number) and lays out the strip of skin buttons: the scene's template
// button "WeaponsCustomBtn" offers skin 0 (its own id) and 99 copies of it under "Skinscroll
// content" offer skins 1 to 99. A click on a skin button stores that skin for the weapon shown
// and puts it on; the weapon models elsewhere in the game read it back through their Skin.
//
// The strip of unlockable buttons (a template copied into a scroll view, each copy unlocking at
// a rank) is the pattern the starting-item and effect choosers follow.
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"

namespace game {

class WeaponCustomize : public host::Component {
 public:
  int id = 0;  // the weapon shown; the scene's value is the one shown first
  std::vector<host::Ref<host::MeshRenderer>> meshRenderers;  // one per weapon number
  std::vector<host::Material> Materials;                     // by skin number; 0 the default

  // The strip's measures, in canvas units.
  static constexpr int kCopies = 99;  // skins 1 to 99 beside the template's skin 0
  static constexpr float kContentGrowth = 225.01f;
  static constexpr float kFirstCopyX = 235.0f;
  static constexpr float kCopySpacing = 225.0f;
  static constexpr float kCopyY = -116.0f;

  static void fields(host::Fields<WeaponCustomize>& f);

  void onFirstFrame() override;

  // A handler the weapon-choice controls bind. Hides the weapon shown, shows weapon `set` and
  // puts its stored skin on.
  void SetWeaponId(int set);
  // Stores skin `set` for the weapon shown and puts it on.
  void SetWeaponSkin(int set);

 private:
  void putOnStoredSkin();
};

// Registers WeaponCustomize.
void registerWeaponCustomize(host::Registry& registry);

}  // namespace game
