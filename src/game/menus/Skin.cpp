/*
 * Reads the skin number stored for a weapon and puts the matching material on every renderer of
 * the model, once, on the first frame. A skin stored later does not reach this model unless putOn
 * is called again.
 */
#include "game/menus/Skin.h"

#include "game/state/StoreKeys.h"
#include "host/Store.h"

namespace game {

void Skin::fields(host::Fields<Skin>& f) {
  f("Materials", &Skin::Materials)("meshRenderers", &Skin::meshRenderers)("id", &Skin::id);
}

int Skin::storedSkin(int weaponId) {
  return host::store::readInt(storekeys::gunskin(weaponId), storekeys::kGunskinDefault);
}

void Skin::putOn(const std::vector<host::Ref<host::MeshRenderer>>& renderers,
                 const std::vector<host::Material>& materials, int skin) {
  // Looked up before the loop, so a bad number throws with no renderer changed; a negative one
  // becomes a huge index and throws too.
  const host::Material& material = materials.at(static_cast<std::size_t>(skin));
  for (const host::Ref<host::MeshRenderer>& renderer : renderers)
    renderer->setSharedMaterial(material);
}

void Skin::onFirstFrame() { putOn(meshRenderers, Materials, storedSkin(id)); }

void registerSkin(host::Registry& registry) { registry.component<Skin>("Skin"); }

}  // namespace game
