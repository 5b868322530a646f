// A weapon model's skin: on its first frame every part of the model puts on the material of the
// skin stored for its weapon number (see storekeys::gunskin), chosen on the weapon-skins screen.
#pragma once

#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"

namespace game {

class Skin : public host::Component {
 public:
  std::vector<host::Material> Materials;  // by skin number; 0 is the weapon kind's own look
  std::vector<host::Ref<host::MeshRenderer>> meshRenderers;  // the parts of this model
  int id = 0;                                                // the weapon number

  static void fields(host::Fields<Skin>& f);

  void onFirstFrame() override;

  // Any time. The skin stored for weapon `weaponId`, 0 while none is.
  static int storedSkin(int weaponId);
  // Any time. Every renderer gets materials[skin]; a skin outside the list throws
  // std::out_of_range, which ends the calling hook.
  static void putOn(const std::vector<host::Ref<host::MeshRenderer>>& renderers,
                    const std::vector<host::Material>& materials, int skin);
};

// Registers Skin.
void registerSkin(host::Registry& registry);

}  // namespace game
