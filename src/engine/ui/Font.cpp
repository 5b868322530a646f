// Fonts on stb_truetype, and the glyph atlas they share. stb_truetype trusts the font's bytes,
// so before it sees a file we check what a damaged or foreign file would get wrong first: that
// it is a TrueType font whose table directory, fixed-size headers, glyph index and horizontal
// metrics all lie inside the file.
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/platform/FileBytes.h"
#include "engine/platform/Paths.h"
#include "engine/render/TextureData.h"
#include "host/Log.h"

namespace engine {

struct Font::Info {
  stbtt_fontinfo font;
};

namespace {

constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";

// --- The shared atlas ---------------------------------------------------------------------

// Glyph bitmaps packed in shelves (rows of glyphs of about one height), each with a pixel of
// transparent border so that bilinear sampling never bleeds a neighbour in. Unused pixels are
// white with zero alpha, so a blend toward them never darkens an edge.
class GlyphAtlas {
 public:
  // About 600 glyphs at 24 pixels, so the game's usual text never grows it.
  static constexpr int kStartSize = 512;
  static constexpr int kPadding = 1;

  static GlyphAtlas& instance() {
    static GlyphAtlas atlas;
    return atlas;
  }

  const host::Texture& texture() const { return texture_; }

  void reset(int maxSide) {
    maxSide_ = std::clamp(maxSide, kStartSize, Font::kMaxAtlasSide);
    host::TextureData& data = *texture_.data();
    data.width = data.height = kStartSize;
    data.pixels.assign(std::size_t(kStartSize) * kStartSize * 4, 0);
    clear();
  }
  std::uint64_t epoch() const { return epoch_; }

  const GlyphBox* find(std::uint64_t key) const {
    const auto it = glyphs_.find(key);
    return it == glyphs_.end() ? nullptr : &it->second;
  }

  // Stores a glyph; a non-empty one has its `coverage` (width × height bytes, top row first, as
  // stb_truetype writes it) copied into the atlas.
  // A glyph too large for the atlas at its largest is stored as blank.
  GlyphBox add(std::uint64_t key, GlyphBox box, const unsigned char* coverage) {
    const glm::ivec2 padded = box.max - box.min + 2 * kPadding;
    if (padded.x > maxSide_ || padded.y > maxSide_) box = GlyphBox{};
    if (!box.empty()) {
      const glm::ivec2 size = box.max - box.min;
      const glm::ivec2 at = place(size + 2 * kPadding) + kPadding;
      write(at, size, coverage);
      box.atlasMin = at;
      box.atlasMax = at + size;
    }
    glyphs_[key] = box;
    return box;
  }

 private:
  struct Shelf {
    int y, height, x;
  };

  GlyphAtlas() : texture_(host::Texture::create(kStartSize, kStartSize)) {
    fillTransparentWhite(texture_.data()->pixels);
  }

  static void fillTransparentWhite(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
      pixels[i + 3] = 0;
    }
  }

  // The bottom-left corner of a free w × h area; grows or clears the atlas when none is left.
  glm::ivec2 place(glm::ivec2 size) {
    for (;;) {
      const host::TextureData& data = *texture_.data();
      // A shelf up to twice the glyph's height takes it; shelves are made in steps of 8 pixels
      // so that one size's glyphs (commas, small letters, capitals) mostly share a few.
      for (Shelf& shelf : shelves_) {
        if (size.y <= shelf.height && size.y * 2 >= shelf.height &&
            shelf.x + size.x <= data.width) {
          const glm::ivec2 at{shelf.x, shelf.y};
          shelf.x += size.x;
          return at;
        }
      }
      const int shelfHeight = std::min((size.y + 7) / 8 * 8, maxSide_);
      if (nextShelfY_ + shelfHeight <= data.height && size.x <= data.width) {
        shelves_.push_back(Shelf{nextShelfY_, shelfHeight, size.x});
        nextShelfY_ += shelfHeight;
        return {0, nextShelfY_ - shelfHeight};
      }
      if (data.width < maxSide_ || data.height < maxSide_) {
        grow();
      } else {
        host::log::info("the glyph atlas is full at " + std::to_string(data.width) + " × " +
                        std::to_string(data.height) + " pixels; refilling it");
        clear();
      }
    }
  }

  // Doubles the shorter side (the width first); glyphs keep their pixel places, so only their
  // texture coordinates change.
  void grow() {
    host::TextureData& data = *texture_.data();
    const int width = data.width <= data.height ? data.width * 2 : data.width;
    const int height = data.width <= data.height ? data.height : data.height * 2;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    fillTransparentWhite(pixels);
    const std::size_t oldRow = std::size_t(data.width) * 4;
    for (int row = 0; row < data.height; ++row)
      std::memcpy(&pixels[std::size_t(row) * std::size_t(width) * 4], &data.pixels[row * oldRow],
                  oldRow);
    data.pixels = std::move(pixels);
    data.width = width;
    data.height = height;
    ++data.pixelVersion;
    ++epoch_;
  }

  void clear() {
    host::TextureData& data = *texture_.data();
    fillTransparentWhite(data.pixels);
    ++data.pixelVersion;
    glyphs_.clear();
    shelves_.clear();
    nextShelfY_ = 0;
    ++epoch_;
  }

  void write(glm::ivec2 at, glm::ivec2 size, const unsigned char* coverage) {
    host::TextureData& data = *texture_.data();
    for (int row = 0; row < size.y; ++row) {
      // The bitmap's top row goes highest: the atlas's rows run upward.
      const unsigned char* from = coverage + std::size_t(size.y - 1 - row) * std::size_t(size.x);
      std::uint8_t* to =
          &data.pixels[(std::size_t(at.y + row) * std::size_t(data.width) + std::size_t(at.x)) * 4];
      for (int x = 0; x < size.x; ++x) to[x * 4 + 3] = from[x];
    }
    ++data.pixelVersion;
  }

  host::Texture texture_;
  std::vector<Shelf> shelves_;
  int nextShelfY_ = 0;
  std::uint64_t epoch_ = 1;
  int maxSide_ = Font::kMaxAtlasSide;
  std::unordered_map<std::uint64_t, GlyphBox> glyphs_;
};

std::uint64_t glyphKey(std::uint32_t font, int pixelSize, int glyph) {
  return std::uint64_t(font) << 32 | std::uint64_t(pixelSize) << 16 | std::uint64_t(glyph);
}

// --- Checking a font file -----------------------------------------------------------------

std::uint32_t read32(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | std::uint32_t(b[at + 3]);
}

std::uint32_t read16(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 8 | std::uint32_t(b[at + 1]);
}

struct Table {
  std::size_t offset = 0, length = 0;
  bool found = false;
};

// Empty when stb_truetype may read the font; otherwise what is wrong with it.
std::string checkFont(const std::vector<unsigned char>& b) {
  if (b.size() < 12) return "too short for a font";
  const std::uint32_t version = read32(b, 0);
  if (version != 0x00010000 && version != 0x74727565 /* "true" */) return "not a TrueType font";
  const std::size_t tableCount = read16(b, 4);
  if (12 + 16 * tableCount > b.size()) return "its table directory runs past the end";

  const char* const kNeeded[] = {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"};
  Table tables[std::size(kNeeded)];
  for (std::size_t i = 0; i < tableCount; ++i) {
    const std::size_t entry = 12 + 16 * i;
    const std::uint64_t offset = read32(b, entry + 8), length = read32(b, entry + 12);
    if (offset + length > b.size())
      return "table \"" + std::string(reinterpret_cast<const char*>(&b[entry]), 4) +
             "\" runs past the end (a truncated file?)";
    for (std::size_t t = 0; t < std::size(kNeeded); ++t)
      if (std::memcmp(&b[entry], kNeeded[t], 4) == 0)
        tables[t] = Table{std::size_t(offset), std::size_t(length), true};
  }
  for (std::size_t t = 0; t < std::size(kNeeded); ++t)
    if (!tables[t].found) return std::string("no \"") + kNeeded[t] + "\" table";
  const Table &head = tables[1], &hhea = tables[2], &hmtx = tables[3], &loca = tables[4],
              &glyf = tables[5], &maxp = tables[6];
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || tables[0].length < 4)
    return "a header table is too short";
  const std::uint32_t unitsPerEm = read16(b, head.offset + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return "its em size is out of range";

  const std::size_t glyphCount = read16(b, maxp.offset + 4);
  const std::size_t metricCount = read16(b, hhea.offset + 34);
  if (glyphCount == 0 || metricCount == 0 || metricCount > glyphCount)
    return "its glyph counts do not agree";
  if (hmtx.length < 4 * metricCount + 2 * (glyphCount - metricCount))
    return "its horizontal metrics are too short";

  // Every glyph's outline must lie inside the glyph table, each at least its 10-byte header.
  const bool longOffsets = read16(b, head.offset + 50) != 0;
  if (loca.length < (glyphCount + 1) * (longOffsets ? 4 : 2)) return "its glyph index is too short";
  const auto locaEntry = [&](std::size_t i) -> std::size_t {
    return longOffsets ? read32(b, loca.offset + 4 * i) : 2 * read16(b, loca.offset + 2 * i);
  };
  std::size_t previous = locaEntry(0);
  for (std::size_t i = 1; i <= glyphCount; ++i) {
    const std::size_t next = locaEntry(i);
    if (next < previous || next > glyf.length || (next != previous && next - previous < 10))
      return "its glyph index points outside the glyph table";
    previous = next;
  }
  return {};
}

std::uint32_t nextFontId() {
  static std::uint32_t next = 0;
  return ++next;
}

// The game's own copy under assets/fonts, when it ships one; else the system's.
std::filesystem::path findFontFile(const char* name) {
  const Engine* running = Engine::running();
  const paths::AssetSearch& search = running ? running->assetSearch() : paths::defaultAssetSearch();
  const std::filesystem::path own = search.find(std::filesystem::path("fonts") / name);
  std::error_code code;
  if (std::filesystem::is_regular_file(own, code)) return own;
  return std::filesystem::path(kSystemFontFolder) / name;
}

}  // namespace

// --- Font -----------------------------------------------------------------------------------

Font::Font(const std::filesystem::path& file) : file_(file), id_(nextFontId()) {
  std::string error;
  if (readFileBytes(file, files::kFont, bytes_, error)) error = checkFont(bytes_);
  auto info = std::make_unique<Info>();
  if (error.empty() && !stbtt_InitFont(&info->font, bytes_.data(), 0))
    error = "stb_truetype cannot read it";
  if (!error.empty()) {
    host::log::error("no font " + file.string() + ": " + error + "; text will not show");
    bytes_.clear();
    return;
  }
  info_ = std::move(info);
  missingGlyph_ = stbtt_IsGlyphEmpty(&info_->font, 0) ? stbtt_FindGlyphIndex(&info_->font, '?') : 0;
  for (char32_t c = 0; c < 128; ++c) asciiGlyphs_[c] = findGlyph(c);
}

Font::~Font() = default;

Font& Font::regular() {
  static Font font(findFontFile("DejaVuSans.ttf"));
  return font;
}

Font& Font::bold() {
  static Font font(findFontFile("DejaVuSans-Bold.ttf"));
  return font;
}

const host::Texture& Font::atlas() { return GlyphAtlas::instance().texture(); }

std::uint64_t Font::atlasEpoch() { return GlyphAtlas::instance().epoch(); }

void Font::resetAtlas(int maxSide) { GlyphAtlas::instance().reset(maxSide); }

int Font::pixelSizeFor(float pixels) {
  if (!(pixels >= 1.0f)) return 1;
  if (pixels >= float(kMaxPixelSize)) return kMaxPixelSize;
  return int(std::lround(pixels));
}

float Font::scale(int pixelSize) const {
  return stbtt_ScaleForMappingEmToPixels(&info_->font, float(pixelSize));
}

FontMetrics Font::metrics(int pixelSize) const {
  if (!ok()) return {};
  int ascent, descent, lineGap;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &lineGap);
  const float s = scale(pixelSize);
  return FontMetrics{ascent * s, descent * s, lineGap * s};
}

int Font::findGlyph(char32_t codepoint) const {
  const int glyph = stbtt_FindGlyphIndex(&info_->font, int(codepoint));
  return glyph != 0 ? glyph : missingGlyph_;
}

int Font::glyphIndex(char32_t codepoint) const {
  if (!ok()) return 0;
  if (codepoint < 128) return asciiGlyphs_[codepoint];
  const auto [it, added] = glyphsByCodepoint_.try_emplace(codepoint, 0);
  if (added) it->second = findGlyph(codepoint);
  return it->second;
}

int Font::checkedGlyph(int glyph) const {
  return glyph >= 0 && glyph < info_->font.numGlyphs ? glyph : missingGlyph_;
}

float Font::advance(int glyph, int pixelSize) const {
  if (!ok()) return 0.0f;
  glyph = checkedGlyph(glyph);
  int advance, leftBearing;
  stbtt_GetGlyphHMetrics(&info_->font, glyph, &advance, &leftBearing);
  return advance * scale(pixelSize);
}

float Font::kerning(int left, int right, int pixelSize) const {
  if (!ok()) return 0.0f;
  return stbtt_GetGlyphKernAdvance(&info_->font, checkedGlyph(left), checkedGlyph(right)) *
         scale(pixelSize);
}

GlyphBox Font::glyph(int glyph, int pixelSize) {
  if (!ok()) return {};
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  glyph = checkedGlyph(glyph);
  GlyphAtlas& atlas = GlyphAtlas::instance();
  const std::uint64_t key = glyphKey(id_, pixelSize, glyph);
  if (const GlyphBox* known = atlas.find(key)) return *known;

  const float s = scale(pixelSize);
  int x0, y0, x1, y1;  // y down from the baseline, as stb_truetype measures
  stbtt_GetGlyphBitmapBox(&info_->font, glyph, s, s, &x0, &y0, &x1, &y1);
  GlyphBox box;
  // A box far beyond the em (only a damaged glyph has one) is drawn as nothing.
  const int limit = 8 * pixelSize + 16;
  if (x1 > x0 && y1 > y0 && x1 - x0 <= limit && y1 - y0 <= limit) {
    box.min = {x0, -y1};
    box.max = {x1, -y0};
  }
  static std::vector<unsigned char> coverage;
  if (!box.empty()) {
    const glm::ivec2 size = box.max - box.min;
    coverage.assign(std::size_t(size.x) * std::size_t(size.y), 0);
    stbtt_MakeGlyphBitmap(&info_->font, coverage.data(), size.x, size.y, size.x, s, s, glyph);
  }
  return atlas.add(key, box, coverage.data());
}

}  // namespace engine
