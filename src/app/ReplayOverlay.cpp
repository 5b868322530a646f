/*
 * Lays a status line over the game's widgets by taking the world's overlay slot and calling
 * whatever held it before, which must outlive this object. show() only rebuilds the text and marks
 * it changed; buildOverlay() lays out the glyphs when the text, the scale or the font atlas has
 * changed, and otherwise reuses them.
 */
#include "app/ReplayOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/render/RenderWorld.h"
#include "engine/ui/Font.h"

namespace app {

namespace {
constexpr float kFontSize = 22.0f;  // at a 720-pixel-high screen
constexpr float kMargin = 12.0f;
constexpr glm::vec2 kBox{560.0f, 36.0f};
}  // namespace

ReplayOverlay::ReplayOverlay(engine::RenderWorld& world, long cutAt)
    : world_(world), under_(world.overlay()), cutAt_(cutAt) {
  world_.setOverlay(this);
}

ReplayOverlay::~ReplayOverlay() {
  // Restored only while this overlay is still in place, so that one set since is not overwritten.
  if (world_.overlay() == this) world_.setOverlay(under_);
}

void ReplayOverlay::show(double runSeconds, bool paused) {
  const double seconds = std::max(0.0, runSeconds);
  const int minutes = static_cast<int>(seconds / 60.0);
  char text[sizeof text_];
  // The seconds are padded to two digits before the point: 65.5 s reads as 1:05.5.
  int n = std::snprintf(text, sizeof text, "REPLAY  %d:%04.1f%s", minutes, seconds - 60.0 * minutes,
                        paused ? "  paused" : "");
  if (cutAt_ > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof text)
    std::snprintf(text + n, sizeof text - n, "  (cut short: ends at frame %ld)", cutAt_);
  if (std::strcmp(text, text_) == 0) return;
  std::memcpy(text_, text, sizeof text_);
  changed_ = true;
}

void ReplayOverlay::layout(float scale) {
  engine::TextStyle style;
  style.fontSize = kFontSize;
  style.bold = true;
  style.wrap = false;
  style.color = {1.0f, 0.85f, 0.3f, 1.0f};
  engine::layoutText(text_, style, kBox, scale, glyphs_);
  scale_ = scale;
  epoch_ = engine::Font::atlasEpoch();
  changed_ = false;
}

void ReplayOverlay::buildOverlay(glm::ivec2 screen, engine::OverlayList& out) {
  // The scale moves in quarter steps and stays at 1 or above: a height of 1080 gives 1.5, 800
  // gives 1.
  const float scale = std::max(1.0f, std::round(float(screen.y) / 720.0f * 4.0f) / 4.0f);
  if (changed_ || scale != scale_ || epoch_ != engine::Font::atlasEpoch()) layout(scale);
  if (under_) {
    under_->buildOverlay(screen, out);
    // The widgets' glyphs moved the atlas on: ours are laid out again.
    if (epoch_ != engine::Font::atlasEpoch()) layout(scale);
  }
  engine::Font& font = engine::Font::bold();
  // The widgets are already in the list, so without the font only the status line is left out.
  if (!font.ok()) return;
  host::TextureData* atlas = font.atlas().data();
  // Centred at the bottom, clear of the game's own corners.
  float width = 0;
  for (const engine::GlyphQuad& g : glyphs_) width = std::max(width, g.max.x);
  // On a 1920x1080 screen, text 200 wide at scale 1.5 starts at (810, 18), and the panel reaches 9
  // pixels beyond it.
  const glm::vec2 origin(std::round((float(screen.x) - width * scale) / 2.0f), kMargin * scale);
  const float pad = 6.0f * scale;
  engine::OverlayQuad back;
  back.min = origin - glm::vec2(pad);
  back.max = origin + glm::vec2(width, kBox.y) * scale + glm::vec2(pad);
  back.color = {0.0f, 0.0f, 0.0f, 0.55f};
  out.quads.push_back(back);
  for (const engine::GlyphQuad& g : glyphs_) {
    engine::OverlayQuad q;
    q.min = origin + g.min * scale;
    q.max = origin + g.max * scale;
    q.uvMin = g.uvMin;
    q.uvMax = g.uvMax;
    q.color = g.color;
    q.texture = atlas;
    out.quads.push_back(q);
  }
}

}  // namespace app
