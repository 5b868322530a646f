#include "game/menus/WeaponCustomizeButton.h"

#include <memory>
#include <string>
#include <vector>

#include "game/menus/Rank.h"
#include "game/menus/WeaponCustomize.h"
#include "game/state/StoreKeys.h"
#include "host/Application.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/Object.h"
#include "host/Text.h"
#include "host/Texture.h"

namespace game {

namespace {

constexpr int kPlaceholderSide = 2;  // pixels, until the preview arrives
constexpr float kPicturePixelsPerUnit = 100.0f;
constexpr std::size_t kPreviewImage = 1;  // the second image: the first is the button's frame

// The components of kind T on `root` and under it, depth first, `root` first.
template <class T>
void collect(host::Object root, std::vector<T*>& out) {
  for (T* found : root.findComponents<T>()) out.push_back(found);
  for (host::Object child : root.children()) collect(child, out);
}

}  // namespace

void WeaponCustomizeButton::fields(host::Fields<WeaponCustomizeButton>& f) {
  f("weaponCustomize", &WeaponCustomizeButton::weaponCustomize)("id", &WeaponCustomizeButton::id);
  f("button", &WeaponCustomizeButton::button);
  f.handler("ButtonVoid", &WeaponCustomizeButton::ButtonVoid);
  f.handler("GetImage", &WeaponCustomizeButton::GetImage);
}

void WeaponCustomizeButton::onFirstFrame() {
  GetImage();
  host::Button& own = object().component<host::Button>();
  button = host::Ref<host::Button>(&own);
  own.interactable = false;
  std::vector<host::Label*> labels;
  collect(object(), labels);
  if (!labels.empty()) labels.front()->text = "RANK " + host::text::formatInt(id + 1);
  if (Rank::RANK >= id + 1) own.interactable = true;
}

void WeaponCustomizeButton::ButtonVoid() { weaponCustomize->SetWeaponSkin(id); }

void WeaponCustomizeButton::GetImage() { startRoutine(loadPicture()); }

host::Routine WeaponCustomizeButton::loadPicture() {
  const std::string path = host::application::streamingAssetsPath() + "/" +
                           std::string(storekeys::kGunskinPrefix) + host::text::formatInt(id) +
                           ".png";
  host::Texture texture = host::Texture::create(kPlaceholderSide, kPlaceholderSide);
  const std::shared_ptr<host::files::FileRequest> file = host::files::request(path);
  co_await host::waitFor(*file);
  const std::vector<std::uint8_t>& bytes = file->bytes();
  // A missing file was logged by the request itself; the button keeps the template's look.
  if (bytes.empty()) co_return;
  host::log::info("skin preview " + path + ": " +
                  host::text::formatInt(static_cast<int>(bytes.size())) + " bytes");
  // Bytes that are no picture were logged by the decoder; the template's look stays then too.
  if (!texture.loadImage(bytes)) co_return;
  const host::Picture picture = host::Picture::create(
      texture,
      {0.0f, 0.0f, static_cast<float>(texture.width()), static_cast<float>(texture.height())},
      glm::vec2(0.5f), kPicturePixelsPerUnit);
  std::vector<host::Image*> images;
  collect(object(), images);
  host::Image& preview = *images.at(kPreviewImage);
  preview.picture = picture;
  preview.color = host::Color(1.0f);
}

void registerWeaponCustomizeButton(host::Registry& registry) {
  registry.component<WeaponCustomizeButton>("WeaponCustomizeButton");
}

}  // namespace game
