/*
 * Runs the intro as one routine, started on the first frame, that suspends itself between pictures
 * so that frames go on meanwhile.
 */
#include "game/scenes/Tarnquil.h"

#include "host/Texture.h"

namespace game {

namespace {

constexpr float kPictureSeconds = 1.0f;  // real seconds each picture stays

}  // namespace

void Tarnquil::fields(host::Fields<Tarnquil>& f) {
  f("audioSource", &Tarnquil::audioSource)("audioClips", &Tarnquil::audioClips);
  f("image", &Tarnquil::image)("kuva", &Tarnquil::kuva);
}

void Tarnquil::onFirstFrame() { startRoutine(tarnquil()); }

host::Routine Tarnquil::tarnquil() {
  audioSource->setClip(audioClips.at(0));
  audioSource->play();
  image->picture = host::Picture::whole(host::textures::load(kuva.at(0)));
  co_await host::waitRealSeconds(kPictureSeconds);
  // Looked up only now, so with a single entry in `kuva` the first picture still gets its full
  // second, but the switch-off below is not reached.
  image->picture = host::Picture::whole(host::textures::load(kuva.at(1)));
  co_await host::waitRealSeconds(kPictureSeconds);
  image->setEnabled(false);
}

void registerTarnquil(host::Registry& registry) { registry.component<Tarnquil>("Tarnquil"); }

}  // namespace game
