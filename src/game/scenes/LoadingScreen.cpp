#include "game/scenes/LoadingScreen.h"

#include <cstddef>

#include "game/shared/Names.h"
#include "host/Physics.h"
#include "host/Random.h"

namespace game {

namespace {

constexpr std::int64_t kShownMinutes = 1;   // after the reference time
constexpr std::int64_t kEntrySeconds = 30;  // the reference time after an entry
constexpr float kFrameStep = 0.01f;
constexpr float kSlideAt = 3.0f;  // 300 frames of kFrameStep
// 300 steps of 0.01 add up to a hair under 3 in float; half a step of slack keeps the change on
// the 300th frame.
constexpr float kSlideSlack = kFrameStep / 2;

}  // namespace

void LoadingScreen::fields(host::Fields<LoadingScreen>& f) {
  f("Loading", &LoadingScreen::Loading)("Image", &LoadingScreen::Image);
  f("sprites", &LoadingScreen::sprites)("LoadingBar", &LoadingScreen::LoadingBar);
  f("LoadingImageFloat", &LoadingScreen::LoadingImageFloat);
}

int LoadingScreen::drawIndex() const {
  return host::random::range(0, static_cast<int>(pictures_.size()));
}

void LoadingScreen::show(int index) { Image->picture = pictures_.at(std::size_t(index)); }

void LoadingScreen::onFirstFrame() {
  dateTime = host::time::wallNow().plusMinutes(kShownMinutes);
  pictures_.clear();
  for (const host::Asset& sprite : sprites)
    pictures_.push_back(host::Picture::whole(host::textures::load(sprite)));
  show(drawIndex());
}

void LoadingScreen::onTriggerEnter(const host::Collider& other) {
  if (!other.object().hasTag(tags::kPlayer)) return;
  host::time::setTimeScale(0.0f);
  dateTime = host::time::wallNow().plusSeconds(kEntrySeconds);
  Loading.setActive(true);
}

void LoadingScreen::onFrame() {
  if (!Loading.activeSelf()) return;
  if (host::time::wallNow() >= dateTime.plusMinutes(kShownMinutes)) {
    Loading.setActive(false);
    host::time::setTimeScale(1.0f);
    LoadingBar->fillAmount = 1.0f;
    return;
  }
  LoadingBar->fillAmount = 1.0f;
  host::time::setTimeScale(0.0f);
  LoadingImageFloat += kFrameStep;
  if (LoadingImageFloat + kSlideSlack < kSlideAt) return;
  // One second chance not to repeat the picture on screen; the second draw stands either way.
  int index = drawIndex();
  if (pictures_.at(std::size_t(index)) == Image->picture) index = drawIndex();
  show(index);
  LoadingImageFloat = 0;
}

void registerLoadingScreen(host::Registry& registry) {
  registry.component<LoadingScreen>("LoadingScreen");
}

}  // namespace game
