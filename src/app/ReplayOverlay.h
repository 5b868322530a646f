// What the window shows over a recording being watched: "REPLAY", the run's game time and
// whether it is paused, at the bottom of the screen over the scene's own widgets. It stands in for
// the render world's overlay (the widgets) and draws that first, so that no scene is touched.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/ui/TextLayout.h"

namespace engine {
class RenderWorld;
}

namespace app {

class ReplayOverlay : public engine::OverlaySource {
 public:
  // `cutAt`: the last frame of a recording cut short; 0 for a whole one.
  ReplayOverlay(engine::RenderWorld& world, long cutAt);
  ~ReplayOverlay() override;
  ReplayOverlay(const ReplayOverlay&) = delete;
  ReplayOverlay& operator=(const ReplayOverlay&) = delete;

  // Before each drawn frame: the game seconds the run has lasted, and whether it is paused.
  void show(double runSeconds, bool paused);
  void buildOverlay(glm::ivec2 screen, engine::OverlayList& out) override;

 private:
  void layout(float scale);

  engine::RenderWorld& world_;
  engine::OverlaySource* under_;  // the widgets
  long cutAt_;
  char text_[128] = {};
  bool changed_ = true;
  float scale_ = 0;
  std::uint64_t epoch_ = 0;
  std::vector<engine::GlyphQuad> glyphs_;  // reused
};

}  // namespace app
