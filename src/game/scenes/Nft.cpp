#include "game/scenes/Nft.h"

#include <string>

#include "host/Screen.h"
#include "host/Text.h"

namespace game {

void nft::fields(host::Fields<nft>& f) {
  f("meshRenderer", &nft::meshRenderer)("materials", &nft::materials);
}

void nft::onFirstFrame() { startRoutine(capture(0)); }

host::Routine nft::capture(std::size_t index) {
  meshRenderer->setSharedMaterial(materials.at(index));
  // The frame drawn now shows the material; the screenshot is of the next drawn frame, which
  // still does.
  co_await host::waitEndOfFrame();
  host::screen::captureScreenshot("gunskin" + host::text::formatInt(static_cast<int>(index)) +
                                  ".png");
  co_await host::waitEndOfFrame();
  if (index + 1 != materials.size()) startRoutine(capture(index + 1));
}

void registerNft(host::Registry& registry) { registry.component<nft>("nft"); }

}  // namespace game
