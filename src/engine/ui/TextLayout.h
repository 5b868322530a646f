// Text layout for labels: rich text placed in a rectangle as glyph quads over the font atlas.
// Lines run down from the top; with wrapping on, a line breaks between words (at spaces and
// tabs) where the next word would cross the rectangle's width, and the spaces at the break are
// dropped. A word wider than the rectangle stays whole on a line of its own and overflows (a
// label showing "1234567" on two lines would be worse than one that sticks out). Vertical
// alignment places the whole block, horizontal alignment each line.
//
// Glyphs are rasterised at fontSize × pixelsPerUnit pixels, rounded to a whole size, and placed
// on whole pixels from the rectangle's bottom-left, so text drawn with the canvas's own scale
// factor lands pixel for pixel on the screen. (Beyond Font::kMaxPixelSize the glyphs are scaled
// up instead.)
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "host/Widgets.h"

namespace engine {

struct TextStyle {
  float fontSize = 24.0f;  // canvas units (the height of a line's em box)
  host::TextAlignment alignment = host::TextAlignment::TopLeft;
  glm::vec4 color{1.0f};  // the colour before any colour tag
  bool bold = false;
  bool wrap = true;  // wrap between words at the rectangle's width
};

// One glyph to draw: a rectangle in canvas units relative to the label rectangle's bottom-left,
// its place in the font atlas (Font::atlas(); uv 0..1, v up), and its colour.
struct GlyphQuad {
  glm::vec2 min, max;
  glm::vec2 uvMin, uvMax;
  glm::vec4 color;
};

// Any time. Lays the rich text out in a rectangle of `size` canvas units and appends one quad
// per visible glyph to `out` (cleared first; spaces and control characters make none).
// `pixelsPerUnit` is the canvas's scale factor (screen pixels per canvas unit). Returns the size
// of the laid-out block in canvas units: the widest line (trailing spaces not counted) by the
// lines' height; empty text is one empty line. Nothing is laid out (and {0, 0} comes back) when
// the font cannot be read or the font size or pixelsPerUnit is not a positive number.
//
// The quads' uvs hold until Font::atlasEpoch() moves on; lay the text out again after that.
glm::vec2 layoutText(std::string_view richText, const TextStyle& style, glm::vec2 size,
                     float pixelsPerUnit, std::vector<GlyphQuad>& out);

}  // namespace engine
