// Layout in three steps: the parsed lines become one array of glyphs with pen positions
// (advances and kerning, in raster pixels), wrapping cuts that array into visual lines, and each
// visual line is placed and turned into quads. Working in raster pixels keeps every glyph on a
// whole pixel; only the quads are converted to canvas units.
#include "engine/ui/TextLayout.h"

#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

namespace engine {
namespace {

struct Placed {
  int glyph;  // −1 for a character drawn as nothing (a control character)
  float pen;  // pixels from the start of its parsed line
  float advance;
  bool space;  // a place where a line may wrap
  glm::vec4 color;
};

struct VisualLine {
  std::size_t begin, end;
  float startPen, width;  // pixels
};

// The shares of the free space left of a line and above the block.
glm::vec2 alignmentShares(host::TextAlignment alignment) {
  using A = host::TextAlignment;
  switch (alignment) {
    case A::TopLeft:
      return {0.0f, 0.0f};
    case A::Top:
      return {0.5f, 0.0f};
    case A::TopRight:
      return {1.0f, 0.0f};
    case A::Left:
      return {0.0f, 0.5f};
    case A::Center:
      return {0.5f, 0.5f};
    case A::Right:
      return {1.0f, 0.5f};
    case A::BottomLeft:
      return {0.0f, 1.0f};
    case A::Bottom:
      return {0.5f, 1.0f};
    case A::BottomRight:
      return {1.0f, 1.0f};
  }
  return {0.0f, 0.0f};
}

bool isControl(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0); }

// Glyphs and pen positions of one parsed line, appended to `placed`.
void placeLine(const TextLine& line, Font& font, int pixelSize, std::vector<Placed>& placed) {
  float pen = 0.0f;
  int previous = -1;
  for (const TextRun& run : line.runs) {
    for (const char32_t c : run.text) {
      if (isControl(c)) {
        placed.push_back(Placed{-1, pen, 0.0f, false, run.color});
        continue;
      }
      const bool space = c == ' ' || c == '\t';
      const int glyph = font.glyphIndex(space ? U' ' : c);
      if (previous >= 0) pen += font.kerning(previous, glyph, pixelSize);
      const float advance = font.advance(glyph, pixelSize);
      placed.push_back(Placed{glyph, pen, advance, space, run.color});
      pen += advance;
      previous = glyph;
    }
  }
}

// Cuts placed[begin, end) (one parsed line) into visual lines no wider than `limit` pixels where
// words allow (limit < 0: no wrapping).
void wrapLine(const std::vector<Placed>& placed, std::size_t begin, std::size_t end, float limit,
              std::vector<VisualLine>& lines) {
  // Half a hundredth of a pixel of slack, so text that fits exactly is not wrapped by rounding.
  constexpr float kSlack = 0.005f;
  std::size_t lineBegin = begin, wordsEnd = begin;  // wordsEnd: past the line's last word
  bool hasWord = false;
  const auto rightEdge = [&](std::size_t past) {
    return past > lineBegin ? placed[past - 1].pen + placed[past - 1].advance
                            : placed[lineBegin].pen;
  };
  const auto finish = [&](std::size_t lineEnd) {
    const float start = lineBegin < end ? placed[lineBegin].pen : 0.0f;
    const float width = wordsEnd > lineBegin ? rightEdge(wordsEnd) - start : 0.0f;
    lines.push_back(VisualLine{lineBegin, lineEnd, start, width});
  };
  std::size_t i = begin;
  while (i < end) {
    if (placed[i].space) {
      ++i;
      continue;
    }
    std::size_t wordEnd = i;
    while (wordEnd < end && !placed[wordEnd].space) ++wordEnd;
    const float right = placed[wordEnd - 1].pen + placed[wordEnd - 1].advance;
    if (limit >= 0.0f && hasWord && right - placed[lineBegin].pen > limit + kSlack) {
      finish(wordsEnd);
      lineBegin = i;
    }
    hasWord = true;
    wordsEnd = wordEnd;
    i = wordEnd;
  }
  finish(end);
}

float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

glm::vec2 layoutText(std::string_view richText, const TextStyle& style, glm::vec2 size,
                     float pixelsPerUnit, std::vector<GlyphQuad>& out) {
  out.clear();
  const float requested = style.fontSize * pixelsPerUnit;
  if (!(style.fontSize > 0.0f) || !(pixelsPerUnit > 0.0f) || !std::isfinite(requested)) return {};
  Font& font = style.bold ? Font::bold() : Font::regular();
  if (!font.ok()) return {};

  const int pixelSize = Font::pixelSizeFor(requested);
  // Canvas units per raster pixel: one screen pixel each while the size is in the font's
  // range; the glyphs are stretched to the asked size outside it.
  const bool inRange = requested >= 0.5f && requested < float(Font::kMaxPixelSize) + 0.5f;
  const float unitsPerPixel = inRange ? 1.0f / pixelsPerUnit : style.fontSize / float(pixelSize);
  const glm::vec2 rectPixels =
      glm::vec2(finiteOrZero(size.x), finiteOrZero(size.y)) / unitsPerPixel;
  const FontMetrics metrics = font.metrics(pixelSize);
  const float ascent = std::round(metrics.ascent);
  const float lineHeight = std::max(1.0f, std::round(metrics.lineHeight()));

  // Scratch kept between calls: layout runs whenever a label's text changes.
  static std::vector<Placed> placed;
  static std::vector<VisualLine> lines;
  placed.clear();
  lines.clear();
  const float limit = style.wrap ? std::max(0.0f, rectPixels.x) : -1.0f;
  for (const TextLine& line : parseRichText(richText, style.color)) {
    const std::size_t begin = placed.size();
    placeLine(line, font, pixelSize, placed);
    wrapLine(placed, begin, placed.size(), limit, lines);
  }

  const glm::vec2 shares = alignmentShares(style.alignment);
  const float blockHeight = float(lines.size()) * lineHeight;
  const float top = std::round(rectPixels.y - (rectPixels.y - blockHeight) * shares.y);
  float widest = 0.0f;
  for (const VisualLine& line : lines) widest = std::max(widest, line.width);

  // Rasterising may grow or refill the atlas, which moves glyphs placed earlier in this call;
  // then the pass runs again over glyphs that are now all in the atlas.
  for (int pass = 0; pass < 3; ++pass) {
    out.clear();
    const std::uint64_t epoch = Font::atlasEpoch();
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const VisualLine& line = lines[k];
      const float left = std::round((rectPixels.x - line.width) * shares.x);
      const float baseline = top - ascent - float(k) * lineHeight;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Placed& p = placed[i];
        if (p.glyph < 0 || p.space) continue;
        const GlyphBox box = font.glyph(p.glyph, pixelSize);
        if (box.empty()) continue;
        const glm::vec2 origin(left + std::round(p.pen - line.startPen), baseline);
        out.push_back(GlyphQuad{(origin + glm::vec2(box.min)) * unitsPerPixel,
                                (origin + glm::vec2(box.max)) * unitsPerPixel,
                                glm::vec2(box.atlasMin), glm::vec2(box.atlasMax), p.color});
      }
      if (Font::atlasEpoch() != epoch) break;
    }
    if (Font::atlasEpoch() == epoch) break;
  }
  const glm::vec2 atlasSize(Font::atlas().width(), Font::atlas().height());
  for (GlyphQuad& quad : out) {
    quad.uvMin /= atlasSize;
    quad.uvMax /= atlasSize;
  }
  return glm::vec2(widest, blockHeight) * unitsPerPixel;
}

}  // namespace engine
