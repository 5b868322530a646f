// Fonts for labels: DejaVu Sans and DejaVu Sans Bold read once from disk and rasterised with
// stb_truetype one glyph at a time, on first use, at whole pixel sizes. Every glyph of every
// font lives in one shared atlas texture (white, coverage in alpha, row 0 at the bottom) so all
// text on a canvas draws from one texture. The atlas starts small and doubles a side when full;
// at its largest it is cleared and refilled with what is asked for next. Either way glyphs
// already handed out move, and atlasEpoch() moves on so that callers holding quads lay them out
// again.
//
// Metrics here are in pixels at the size asked, y up from the baseline (descent is negative).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "host/Texture.h"

namespace engine {

struct FontMetrics {
  float ascent = 0.0f;   // pixels above the baseline
  float descent = 0.0f;  // pixels below it, negative
  float lineGap = 0.0f;  // pixels between one line's descent and the next one's ascent
  float lineHeight() const { return ascent - descent + lineGap; }
};

// A rasterised glyph: its bitmap's box relative to the pen on the baseline (pixels, y up) and
// where the bitmap sits in the atlas (pixels from the bottom-left). A glyph with no outline
// (a space) has an empty box and no place in the atlas.
struct GlyphBox {
  glm::ivec2 min{0}, max{0};
  glm::ivec2 atlasMin{0}, atlasMax{0};
  bool empty() const { return min.x >= max.x || min.y >= max.y; }
};

class Font {
 public:
  // Glyphs are rasterised at 1..kMaxPixelSize pixels; larger text scales the largest up.
  static constexpr int kMaxPixelSize = 200;

  // The process-wide fonts, read on first use from fonts/DejaVuSans.ttf (DejaVuSans-Bold.ttf)
  // under the assets folder when there is one, else from the system's DejaVu folder. ok() is
  // false, after one log line, when neither can be read as a font.
  static Font& regular();
  static Font& bold();

  // A font read from this file (a TrueType font, at most 64 MiB). ok() false with one log line
  // naming the file when it is missing, unreadable or not a font we can read.
  explicit Font(const std::filesystem::path& file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool ok() const { return info_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  // The shared atlas (every font's glyphs). Its size changes when it grows.
  static const host::Texture& atlas();
  // Moves on whenever glyphs handed out earlier change their place in the atlas (it grew or was
  // cleared). Quads made before the change must be laid out again.
  static std::uint64_t atlasEpoch();
  // Any time (tests): empties the atlas back to its starting size (512 × 512), lets it grow to
  // at most `maxSide` pixels a side (clamped to 512..kMaxAtlasSide), and moves the epoch on.
  static constexpr int kMaxAtlasSide = 4096;
  static void resetAtlas(int maxSide = kMaxAtlasSide);

  // The whole pixel size glyphs for `pixels` are rasterised at: rounded, within
  // 1..kMaxPixelSize (NaN gives 1).
  static int pixelSizeFor(float pixels);

  // The rest is zero, empty or glyph 0 when !ok().
  FontMetrics metrics(int pixelSize) const;
  // The glyph drawn for a code point: the font's own, else its missing-glyph box (or '?' when
  // the font's missing glyph is blank).
  int glyphIndex(char32_t codepoint) const;
  // Pixels the pen moves after the glyph, and the kerning adjustment between two glyphs. A glyph
  // index outside the font stands for the missing glyph, here and in glyph().
  float advance(int glyph, int pixelSize) const;
  float kerning(int left, int right, int pixelSize) const;
  // The glyph rasterised into the atlas at this size (once per glyph, size and font; later
  // calls look it up). The atlas texture's pixels are updated and its version moved on.
  GlyphBox glyph(int glyph, int pixelSize);

 private:
  struct Info;
  float scale(int pixelSize) const;
  int findGlyph(char32_t codepoint) const;
  int checkedGlyph(int glyph) const;  // an index outside the font becomes the missing glyph

  std::filesystem::path file_;
  std::vector<unsigned char> bytes_;
  std::unique_ptr<Info> info_;
  std::uint32_t id_ = 0;  // tells this font's glyphs apart in the shared atlas
  int missingGlyph_ = 0;
  int asciiGlyphs_[128] = {};
  mutable std::unordered_map<char32_t, int> glyphsByCodepoint_;
};

}  // namespace engine
