/*
 * Lays out the strip of skin buttons on the first frame, then answers the controls that change the
 * weapon or the skin. Both handlers work through `id`, the weapon shown: SetWeaponId moves it to
 * another model, and SetWeaponSkin picks the store key with it. The skin put on comes from
 * Skin::storedSkin and not from the click's argument, so the store has to be written first.
 */
#include "game/menus/WeaponCustomize.h"

#include "game/menus/Skin.h"
#include "game/menus/WeaponCustomizeButton.h"
#include "game/state/StoreKeys.h"
#include "host/Object.h"
#include "host/Scene.h"
#include "host/Store.h"
#include "host/Widgets.h"

namespace game {

namespace {

constexpr const char* kTemplateButton = "WeaponsCustomBtn";
constexpr const char* kScrollContent = "Skinscroll content";

// The model a renderer belongs to: its parent object, which is shown or hidden whole.
host::Object modelOf(const host::Ref<host::MeshRenderer>& renderer) {
  return renderer->object().parent();
}

}  // namespace

void WeaponCustomize::fields(host::Fields<WeaponCustomize>& f) {
  f("id", &WeaponCustomize::id)("meshRenderers", &WeaponCustomize::meshRenderers);
  f("Materials", &WeaponCustomize::Materials);
  f.handler("SetWeaponId", &WeaponCustomize::SetWeaponId);
  f.handler("SetWeaponSkin", &WeaponCustomize::SetWeaponSkin);
}

void WeaponCustomize::onFirstFrame() {
  const host::Object original = host::scene::find(kTemplateButton);
  const host::Object content = host::scene::find(kScrollContent);
  if (!original) throw host::MissingReference(std::string("no object named ") + kTemplateButton);
  if (!content) throw host::MissingReference(std::string("no object named ") + kScrollContent);
  host::RectTransform& contentRect = host::ui::rectOf(content);
  for (int i = 0; i < kCopies; ++i) {
    host::Object copy = host::scene::instantiate(original, content);
    contentRect.sizeDelta.x += kContentGrowth;
    // The first copy sits at x = 235 with id 1; the last, i = 98, at 235 + 225 × 98 = 22285 with
    // id 99.
    copy.setLocalPosition({kFirstCopyX + kCopySpacing * static_cast<float>(i), kCopyY, 0.0f});
    copy.component<WeaponCustomizeButton>().id = i + 1;
  }
  putOnStoredSkin();
}

void WeaponCustomize::SetWeaponId(int set) {
  // The old model is hidden before `id` moves on, because `id` is what finds it. Choosing the
  // weapon already shown hides it and shows it again, so it ends visible.
  modelOf(meshRenderers.at(static_cast<std::size_t>(id))).setActive(false);
  id = set;
  modelOf(meshRenderers.at(static_cast<std::size_t>(set))).setActive(true);
  Skin::putOn({meshRenderers.at(static_cast<std::size_t>(id))}, Materials, Skin::storedSkin(id));
}

void WeaponCustomize::SetWeaponSkin(int set) {
  host::store::writeInt(storekeys::gunskin(id), set);
  Skin::putOn({meshRenderers.at(static_cast<std::size_t>(id))}, Materials, Skin::storedSkin(id));
}

void WeaponCustomize::putOnStoredSkin() {
  Skin::putOn(meshRenderers, Materials, Skin::storedSkin(id));
}

void registerWeaponCustomize(host::Registry& registry) {
  registry.component<WeaponCustomize>("WeaponCustomize");
}

}  // namespace game
