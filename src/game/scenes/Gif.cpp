#include "game/scenes/Gif.h"

#include "host/Time.h"

namespace game {

void Gif::fields(host::Fields<Gif>& f) {
  f("image", &Gif::image)("sprites", &Gif::sprites);
  f("spriteint", &Gif::spriteint)("timefloat", &Gif::timefloat);
}

void Gif::onFirstFrame() {
  host::time::setTimeScale(1.0f);
  // Looked up by path here, so that a change of frame is a copy and nothing more.
  pictures_.reserve(sprites.size());
  for (const host::Asset& sprite : sprites)
    pictures_.push_back(host::Picture::whole(host::textures::load(sprite)));
}

void Gif::onFrame() {
  timefloat += host::time::frameTime();
  if (timefloat < kSecondsPerFrame) return;
  image->picture = pictures_.at(static_cast<std::size_t>(spriteint));
  spriteint += 1;
  if (spriteint == static_cast<int>(pictures_.size())) spriteint = 0;
  timefloat = 0.0f;
}

void registerGif(host::Registry& registry) { registry.component<Gif>("Gif"); }

}  // namespace game
