// Text layout over the real DejaVu fonts: where lines and glyphs land in the rectangle
// (alignment, wrapping, sizes, the canvas's scale), that quads point at their glyphs' pixels in
// the atlas while it grows and refills, and fonts that cannot be read.
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/FileBytes.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureData.h"
#include "engine/ui/Font.h"

#include "LogLines.h"
#include "NotRegularFiles.h"
#include "TempFolder.h"

namespace {

using engine::Font;
using engine::GlyphQuad;
using engine::layoutText;
using engine::TextStyle;
using host::TextAlignment;

constexpr float kLineHeight24 = 28.0f;  // DejaVu Sans: 1.164 em, rounded to whole pixels

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Font::regular().ok()) << "fonts-dejavu-core is needed"; }

  glm::vec2 layout(std::string_view text, glm::vec2 size, float ppu = 1.0f) {
    return layoutText(text, style, size, ppu, quads);
  }

  // The lines of text made of one letter: the distinct tops of its quads.
  static std::size_t rowsOf(const std::vector<GlyphQuad>& quads) {
    std::set<float> rows;
    for (const GlyphQuad& q : quads) rows.insert(q.max.y);
    return rows.size();
  }

  TextStyle style;
  std::vector<GlyphQuad> quads;
};

// The quad's atlas rectangle in pixels, and whether it lies inside the atlas, matches the quad's
// size at this scale and holds some coverage.
::testing::AssertionResult pointsAtGlyph(const GlyphQuad& q, float pixelsPerUnit) {
  const host::Texture& atlas = Font::atlas();
  const glm::vec2 size(atlas.width(), atlas.height());
  if (!(glm::all(glm::greaterThanEqual(q.uvMin, glm::vec2(0.0f))) &&
        glm::all(glm::lessThanEqual(q.uvMax, glm::vec2(1.0f))) &&
        glm::all(glm::lessThan(q.uvMin, q.uvMax))))
    return ::testing::AssertionFailure() << "uv outside 0..1 or inverted";
  const glm::ivec2 lo = glm::ivec2(glm::round(q.uvMin * size));
  const glm::ivec2 hi = glm::ivec2(glm::round(q.uvMax * size));
  const glm::vec2 quadPixels = (q.max - q.min) * pixelsPerUnit;
  if (glm::any(glm::greaterThan(glm::abs(glm::vec2(hi - lo) - quadPixels), glm::vec2(0.01f))))
    return ::testing::AssertionFailure()
           << "atlas box " << (hi - lo).x << "x" << (hi - lo).y << " for a quad of " << quadPixels.x
           << "x" << quadPixels.y << " pixels";
  int coverage = 0;
  const auto& pixels = atlas.data()->pixels;
  for (int y = lo.y; y < hi.y; ++y)
    for (int x = lo.x; x < hi.x; ++x)
      coverage += pixels[(std::size_t(y) * atlas.width() + x) * 4 + 3];
  if (coverage == 0) return ::testing::AssertionFailure() << "no coverage under the quad";
  return ::testing::AssertionSuccess();
}

TEST_F(TextLayoutTest, LinesRunDownFromTheTop) {
  const glm::vec2 block = layout("H<br>H\nH", {300, 200});
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_NEAR(block.y, 3 * kLineHeight24, 0.01f);
  EXPECT_NEAR(block.x, quads[0].max.x, 3.0f);  // one capital's advance
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(quads[i].min.x, quads[0].min.x);
    EXPECT_FLOAT_EQ(quads[i].max.y, quads[0].max.y - i * kLineHeight24);
  }
  // The first capital's top sits a little below the rectangle's top (the font's ascent is
  // above the capitals).
  EXPECT_LE(quads[0].max.y, 200.0f);
  EXPECT_GE(quads[0].max.y, 200.0f - 8.0f);
  // Whole pixels at a scale of 1.
  for (const GlyphQuad& q : quads) {
    EXPECT_EQ(q.min, glm::round(q.min));
    EXPECT_EQ(q.max, glm::round(q.max));
  }
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesAndTheBlock) {
  const glm::vec2 rect(300, 200);
  const float shortLine = layout("Hi", rect).x;
  const glm::vec2 block = layout("Hi<br>HHHH", rect);
  const std::vector<GlyphQuad> topLeft = quads;
  ASSERT_EQ(topLeft.size(), 6u);
  ASSERT_GT(block.x, shortLine + 20.0f);

  const struct {
    TextAlignment alignment;
    float x, y;  // shares of the free space left of a line and above the block
  } cases[] = {
      {TextAlignment::Top, 0.5f, 0.0f},    {TextAlignment::TopRight, 1.0f, 0.0f},
      {TextAlignment::Left, 0.0f, 0.5f},   {TextAlignment::Center, 0.5f, 0.5f},
      {TextAlignment::Right, 1.0f, 0.5f},  {TextAlignment::BottomLeft, 0.0f, 1.0f},
      {TextAlignment::Bottom, 0.5f, 1.0f}, {TextAlignment::BottomRight, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    style.alignment = c.alignment;
    EXPECT_EQ(layout("Hi<br>HHHH", rect), block);
    ASSERT_EQ(quads.size(), topLeft.size());
    const float down = c.y * (rect.y - block.y);
    for (std::size_t i = 0; i < quads.size(); ++i) {
      // Each line moves by its own free space: the short line further than the long one.
      const float across = c.x * (rect.x - (i < 2 ? shortLine : block.x));
      EXPECT_NEAR(quads[i].min.x - topLeft[i].min.x, across, 1.0f) << int(c.alignment) << " " << i;
      EXPECT_NEAR(topLeft[i].min.y - quads[i].min.y, down, 1.0f) << int(c.alignment) << " " << i;
    }
  }
  // Centred lines share a middle; right-aligned ones end at the right edge.
  style.alignment = TextAlignment::Center;
  layout("Hi<br>HHHH", rect);
  EXPECT_NEAR((quads[0].min.x + quads[1].max.x) / 2, rect.x / 2, 2.0f);
  EXPECT_NEAR((quads[2].min.x + quads[5].max.x) / 2, rect.x / 2, 2.0f);
  style.alignment = TextAlignment::BottomRight;
  layout("HHHH", rect);
  EXPECT_NEAR(quads.back().max.x, rect.x, 3.0f);
  EXPECT_GT(quads.back().min.y, 0.0f);  // the descent's room stays below the baseline
  EXPECT_LT(quads.back().min.y, 8.0f);
}

TEST_F(TextLayoutTest, WrapsBetweenWordsAtTheWidth) {
  style.wrap = false;
  const float oneWord = layout("nnn", {1, 100}).x;
  const float twoWords = layout("nnn nnn", {1, 100}).x;
  EXPECT_EQ(rowsOf(quads), 1u);  // no wrapping at all when asked
  style.wrap = true;

  const struct {
    float width;
    std::size_t lines;
  } cases[] = {
      {twoWords + 1.0f, 2}, {twoWords, 2},  // exactly fitting text stays on its line
      {twoWords - 1.0f, 3}, {oneWord, 3},  {1000.0f, 1},
  };
  for (const auto& c : cases) {
    const glm::vec2 block = layout("nnn nnn nnn", {c.width, 300});
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(rowsOf(quads), c.lines) << "at width " << c.width;
    EXPECT_NEAR(block.y, c.lines * kLineHeight24, 0.01f);
    EXPECT_LE(block.x, c.width + 0.01f);
  }
  // The spaces at a break are dropped: the next line starts at the left edge again.
  layout("nnn      nnn", {oneWord + 1.0f, 300});
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(quads[3].min.x, quads[0].min.x);
  EXPECT_EQ(quads[3].max.y, quads[0].max.y - kLineHeight24);

  // A word wider than the rectangle stays whole on a line of its own.
  const glm::vec2 block = layout("nnnnnnnnnn nn", {10, 300});
  ASSERT_EQ(quads.size(), 12u);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(quads[i].max.y, quads[0].max.y);
  EXPECT_EQ(quads[10].max.y, quads[0].max.y - kLineHeight24);
  EXPECT_GT(block.x, 10.0f);
  EXPECT_NEAR(block.y, 2 * kLineHeight24, 0.01f);

  // Hard breaks and wrapping together.
  layout("nnn nnn<br>nnn", {oneWord + 1.0f, 300});
  EXPECT_EQ(rowsOf(quads), 3u);
}

TEST_F(TextLayoutTest, KerningPullsPairsTogether) {
  style.wrap = false;
  const float a = layout("A", {100, 100}).x;
  const float v = layout("V", {100, 100}).x;
  EXPECT_LT(layout("AV", {100, 100}).x, a + v - 0.5f);
}

TEST_F(TextLayoutTest, SizesAndScale) {
  layout("H", {200, 200});
  ASSERT_EQ(quads.size(), 1u);
  const GlyphQuad small = quads[0];
  style.fontSize = 48.0f;
  const glm::vec2 bigBlock = layout("H", {200, 200});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR((quads[0].max.y - quads[0].min.y) / (small.max.y - small.min.y), 2.0f, 0.1f);
  EXPECT_NEAR(bigBlock.y, 56.0f, 1.0f);

  // Twice the pixels per canvas unit: glyphs rasterised twice as large, quads the same size in
  // canvas units (within a pixel's rounding) and on half-unit steps.
  style.fontSize = 24.0f;
  const std::string text = "Hello, world! <#FF0000>ÄÖ€";
  const glm::vec2 block1 = layout(text, {400, 100}, 1.0f);
  const std::vector<GlyphQuad> at1 = quads;
  for (const GlyphQuad& q : at1) EXPECT_TRUE(pointsAtGlyph(q, 1.0f));
  const glm::vec2 block2 = layout(text, {400, 100}, 2.0f);
  ASSERT_EQ(quads.size(), at1.size());
  EXPECT_NEAR(block2.x, block1.x, 1.0f);
  EXPECT_NEAR(block2.y, block1.y, 1.0f);
  for (std::size_t i = 0; i < quads.size(); ++i) {
    EXPECT_TRUE(pointsAtGlyph(quads[i], 2.0f));
    EXPECT_NEAR(quads[i].min.x, at1[i].min.x, 1.0f);
    EXPECT_NEAR(quads[i].min.y, at1[i].min.y, 1.0f);
    EXPECT_NEAR(quads[i].max.x, at1[i].max.x, 1.0f);
    EXPECT_NEAR(quads[i].max.y, at1[i].max.y, 1.0f);
    EXPECT_EQ(quads[i].min * 2.0f, glm::round(quads[i].min * 2.0f));
  }

  // Beyond the largest raster size the glyphs are stretched to the size asked.
  style.fontSize = 300.0f;
  layout("H", {1000, 1000});
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR((quads[0].max.y - quads[0].min.y) / (small.max.y - small.min.y), 12.5f, 0.7f);
}

TEST_F(TextLayoutTest, GlyphsColoursAndWhatDrawsNothing) {
  style.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.5f);
  layout("a<#FF0000>b c<#00ff00>d", {300, 100});
  ASSERT_EQ(quads.size(), 4u);  // the space makes no quad
  EXPECT_EQ(quads[0].color, style.color);
  EXPECT_EQ(quads[1].color, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(quads[2].color, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(quads[3].color, glm::vec4(0, 1, 0, 0.5f));
  for (const GlyphQuad& q : quads) EXPECT_TRUE(pointsAtGlyph(q, 1.0f));

  EXPECT_EQ((layout("a\tb\x01z  ", {300, 100}), quads.size()), 3u);
  // Empty text is one empty line.
  EXPECT_EQ(layout("", {300, 100}), glm::vec2(0.0f, kLineHeight24));
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(layout("   ", {300, 100}).x, 0.0f);

  // Characters the font lacks draw its missing-glyph box, the same box for each.
  layout("\xEE\x80\x80\xF3\xB0\x80\x80", {300, 100});  // U+E000, U+F0000
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_TRUE(pointsAtGlyph(quads[0], 1.0f));
  EXPECT_EQ(quads[0].uvMin, quads[1].uvMin);

  // Bold glyphs are their own, and wider.
  style.wrap = false;
  const float regularWidth = layout("Bold", {1, 1}).x;
  const glm::vec2 regularUv = quads[0].uvMin;
  style.bold = true;
  EXPECT_GT(layout("Bold", {1, 1}).x, regularWidth);
  EXPECT_NE(quads[0].uvMin, regularUv);
}

TEST_F(TextLayoutTest, NothingForSizesThatAreNotPositive) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const float fontSize : {0.0f, -5.0f, nan}) {
    style.fontSize = fontSize;
    EXPECT_EQ(layout("abc", {100, 100}), glm::vec2(0.0f));
    EXPECT_TRUE(quads.empty());
  }
  style.fontSize = 24.0f;
  for (const float ppu : {0.0f, -1.0f, nan, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(layout("abc", {100, 100}, ppu), glm::vec2(0.0f));
    EXPECT_TRUE(quads.empty());
  }
  // A rectangle of no size (or no finite one) still lays the text out, from its corner.
  layout("ab cd", {nan, nan});
  ASSERT_EQ(quads.size(), 4u);
  for (const GlyphQuad& q : quads) EXPECT_TRUE(std::isfinite(q.min.x) && std::isfinite(q.min.y));
}

// The atlas grows while one label needs more room, and refills when it is full at its largest;
// both move the epoch on, and quads laid out again afterwards point at their glyphs.
TEST_F(TextLayoutTest, AtlasGrowsAndRefills) {
  engine::Log::instance().clear();
  style.fontSize = 150.0f;
  style.wrap = false;
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  Font::resetAtlas();
  ASSERT_EQ(Font::atlas().width(), 512);
  std::uint64_t epoch = Font::atlasEpoch();
  layout(alphabet, {100, 100});
  ASSERT_EQ(quads.size(), 26u);
  EXPECT_EQ(Font::atlas().width(), 1024);
  EXPECT_GT(Font::atlasEpoch(), epoch);
  for (const GlyphQuad& q : quads) EXPECT_TRUE(pointsAtGlyph(q, 1.0f));

  // At its largest, another label's new glyphs do not fit: the atlas is cleared and holds
  // those.
  Font::resetAtlas(512);
  layout(alphabet.substr(0, 12), {100, 100});
  ASSERT_EQ(quads.size(), 12u);
  EXPECT_EQ(testsupport::logLinesContaining("refilling"), 0);
  epoch = Font::atlasEpoch();
  layout(alphabet.substr(12, 12), {100, 100});
  ASSERT_EQ(quads.size(), 12u);
  EXPECT_GT(Font::atlasEpoch(), epoch);
  EXPECT_EQ(testsupport::logLinesContaining("refilling"), 1);
  for (const GlyphQuad& q : quads) EXPECT_TRUE(pointsAtGlyph(q, 1.0f));
  EXPECT_EQ(Font::atlas().width(), 512);

  // The first label, laid out again because the epoch moved, is drawn again too.
  layout(alphabet.substr(0, 12), {100, 100});
  for (const GlyphQuad& q : quads) EXPECT_TRUE(pointsAtGlyph(q, 1.0f));
  Font::resetAtlas();
}

TEST_F(TextLayoutTest, FontFilesThatAreNotFonts) {
  testsupport::TempFolder folder("font");
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder.path() / name, std::ios::binary) << bytes;
    return folder.path() / name;
  };
  std::string dejaVu;
  {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    dejaVu.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(dejaVu.size(), 100000u);
  // A font whose glyph index points past its glyph table (its first outline's end, doubled).
  std::string badIndex = dejaVu;
  {
    const auto at32 = [&](std::size_t i) {
      return std::uint32_t(std::uint8_t(badIndex[i])) << 24 |
             std::uint32_t(std::uint8_t(badIndex[i + 1])) << 16 |
             std::uint32_t(std::uint8_t(badIndex[i + 2])) << 8 | std::uint8_t(badIndex[i + 3]);
    };
    const std::size_t tables = std::uint8_t(badIndex[4]) << 8 | std::uint8_t(badIndex[5]);
    for (std::size_t t = 0; t < tables; ++t)
      if (badIndex.compare(12 + 16 * t, 4, "loca") == 0) {
        const std::size_t loca = at32(12 + 16 * t + 8);
        badIndex[loca + 1] = char(0x7F);  // short or long offsets: either is now far too large
        badIndex[loca + 5] = char(0x7F);
      }
  }

  const struct {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {folder.path() / "none.ttf", "No such file"},
      {write("empty.ttf", ""), "too short"},
      {write("text.ttf", "<html>not found</html>"), "not a TrueType font"},
      {write("half.ttf", dejaVu.substr(0, dejaVu.size() / 2)), "runs past the end"},
      {write("directory.ttf", dejaVu.substr(0, 40)), "table directory"},
      {write("index.ttf", badIndex), "glyph index"},
  };
  for (const auto& c : cases) {
    engine::Log::instance().clear();
    Font font(c.file);
    EXPECT_FALSE(font.ok()) << c.file;
    EXPECT_EQ(testsupport::logLinesContaining(c.file.string()), 1) << c.file;
    EXPECT_EQ(testsupport::logLinesContaining(c.reason), 1) << c.file;
    EXPECT_EQ(font.glyphIndex('A'), 0);
    EXPECT_EQ(font.metrics(24).lineHeight(), 0.0f);
    EXPECT_TRUE(font.glyph(font.glyphIndex('A'), 24).empty());
  }
  // Nor a pipe (which must not keep the game waiting), a device or a file beyond any font.
  for (const auto& bad : testsupport::makeNotRegularFiles(folder.path(), "bad", ".ttf",
                                                          engine::files::kFont.maxBytes)) {
    SCOPED_TRACE(bad.what);
    engine::Log::instance().clear();
    EXPECT_FALSE(Font(bad.path).ok());
    EXPECT_EQ(testsupport::logLinesContaining(bad.reason), 1);
  }

  // The same bytes unharmed read fine, glyphs outside the font stand for the missing one.
  Font good(write("good.ttf", dejaVu));
  ASSERT_TRUE(good.ok());
  EXPECT_GT(good.metrics(24).ascent, 20.0f);
  EXPECT_LT(good.metrics(24).descent, -4.0f);
  EXPECT_EQ(good.advance(-1, 24), good.advance(0, 24));
  EXPECT_EQ(good.advance(1 << 20, 24), good.advance(0, 24));
  EXPECT_FALSE(good.glyph(good.glyphIndex('A'), 24).empty());
}

}  // namespace
