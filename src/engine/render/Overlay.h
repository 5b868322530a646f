// What is drawn over the scene, in screen pixels: textured, coloured rectangles in order, each
// optionally clipped to a rectangle. The widget world fills the list once per drawn frame; the
// renderer draws it after every camera, with no depth test, blending by alpha.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "host/Texture.h"

namespace engine {

struct OverlayQuad {
  glm::vec2 min{0.0f}, max{0.0f};  // screen pixels from the bottom-left
  glm::vec2 uvMin{0.0f}, uvMax{1.0f};
  glm::vec4 color{1.0f};
  host::TextureData* texture = nullptr;  // nullptr: plain colour; kept alive by the source
  int clip = -1;                         // into OverlayList::clips; −1: the whole screen
};

struct OverlayList {
  std::vector<OverlayQuad> quads;
  std::vector<glm::ivec4> clips;  // x, y, width, height in screen pixels
  void clear() {
    quads.clear();
    clips.clear();
  }
};

class OverlaySource {
 public:
  virtual ~OverlaySource() = default;
  // Called once per drawn frame with the size drawn into; appends to `out` (cleared before).
  virtual void buildOverlay(glm::ivec2 screen, OverlayList& out) = 0;
};

}  // namespace engine
