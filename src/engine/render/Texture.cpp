// host::Texture, host::Picture and host::textures::load over TextureData. Pixels change only in
// memory here; the renderer notices through the version counters and uploads before it draws.
#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/platform/FileBytes.h"
#include "engine/platform/Paths.h"
#include "engine/render/Image.h"
#include "engine/render/TextureData.h"
#include "host/Log.h"

namespace engine {
namespace {

GpuTextureRelease gGpuRelease = nullptr;

// textures::load's table, by full path: what decoded, and the paths already reported as failing.
struct TextureCache {
  // These handles keep each decoded texture alive until clearTextureCache, even after game code
  // has dropped its own.
  std::unordered_map<std::string, host::Texture> loaded;
  std::unordered_set<std::string> failed;
};

TextureCache& textureCache() {
  static TextureCache cache;
  return cache;
}

}  // namespace

void setGpuTextureRelease(GpuTextureRelease release) { gGpuRelease = release; }

// Textures held by nobody else are destroyed right here, so their GL names reach the release hook
// only if it is still set at this point.
void clearTextureCache() {
  textureCache().loaded.clear();
  textureCache().failed.clear();
}

}  // namespace engine

namespace host {

// A zero name means there is no GL texture to free.
TextureData::~TextureData() {
  if (gpuName != 0 && engine::gGpuRelease) engine::gGpuRelease(gpuName, gpuContext);
}

namespace {

// The way in for whatever needs real storage: an empty handle ends in throwMissing, while width,
// height and mipmaps answer 0 or false for one.
TextureData& need(const std::shared_ptr<TextureData>& data) {
  if (!data) detail::throwMissing("texture");
  return *data;
}

// Clamped to 0..1 and rounded to the nearest of 256 steps; NaN reads as 0.
std::uint8_t toByte(float value) {
  // The test is negated so that NaN, which fails every comparison, lands here too. Further down,
  // 0.5 becomes 127.5 + 0.5 = 128.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return std::uint8_t(value * 255.0f + 0.5f);
}

// One axis of pixel addressing. The remainder stays within (-size, size), so adding size cannot
// overflow for any int.
int wrapCoordinate(int value, int size, WrapMode wrap) {
  // Both branches need a size of at least 1: clamp requires low <= high, and the remainder must
  // not divide by zero.
  if (wrap == WrapMode::Clamp) return std::clamp(value, 0, size - 1);
  // The sign of the remainder follows the value: with size 4, -1 leaves -1 and becomes 3, while 5
  // leaves 1.
  const int rest = value % size;
  return rest < 0 ? rest + size : rest;
}

// Byte offset of a pixel, four bytes each, worked out in size_t so large images do not overflow
// int. At width 4, pixel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
std::size_t pixelOffset(const TextureData& data, int x, int y) {
  const int column = wrapCoordinate(x, data.width, data.wrap);
  const int row = wrapCoordinate(y, data.height, data.wrap);
  return (std::size_t(row) * std::size_t(data.width) + std::size_t(column)) * 4;
}

// NaN comes out as `low`, so a bad number in a rect cannot spread into the picture.
float clampFloat(float value, float low, float high) {
  if (!(value > low)) return low;
  return value < high ? value : high;
}

bool validSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= Texture::kMaxSize && height <= Texture::kMaxSize;
}

std::string sizeText(int width, int height) {
  return std::to_string(width) + " × " + std::to_string(height);
}

}  // namespace

// Starts as transparent black. The version counters begin at 1 and the uploaded ones at 0, so the
// first upload is due even without apply(). A refused size gives an empty handle.
Texture Texture::create(int width, int height, bool mipmaps) {
  if (!validSize(width, height)) {
    log::warning("no texture of " + sizeText(width, height) + " pixels: sides run 1.." +
                 std::to_string(kMaxSize));
    return {};
  }
  auto data = std::make_shared<TextureData>();
  data->width = width;
  data->height = height;
  data->mipmaps = mipmaps;
  data->pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  return Texture(std::move(data));
}

int Texture::width() const { return data_ ? data_->width : 0; }
int Texture::height() const { return data_ ? data_->height : 0; }
bool Texture::mipmaps() const { return data_ && data_->mipmaps; }

FilterMode Texture::filterMode() const { return need(data_).filter; }

void Texture::setFilterMode(FilterMode mode) {
  TextureData& data = need(data_);
  // Setting the same mode again must not move the version, or the renderer would set up the
  // sampler for nothing.
  if (data.filter == mode) return;
  data.filter = mode;
  ++data.samplerVersion;
}

WrapMode Texture::wrapMode() const { return need(data_).wrap; }

void Texture::setWrapMode(WrapMode mode) {
  TextureData& data = need(data_);
  if (data.wrap == mode) return;
  data.wrap = mode;
  ++data.samplerVersion;
}

// Coordinates outside the image follow the wrap mode: under Repeat, x = -1 writes the last column.
// The renderer sees nothing of it until apply().
void Texture::setPixel(int x, int y, Color color) {
  TextureData& data = need(data_);
  std::uint8_t* pixel = data.pixels.data() + pixelOffset(data, x, y);
  for (int channel = 0; channel < 4; ++channel) pixel[channel] = toByte(color[channel]);
}

// Reads the copy in memory, including writes not yet applied. Colours come back in steps of 1/255,
// so a stored 0.5 reads as 128/255, about 0.502.
Color Texture::pixel(int x, int y) const {
  const TextureData& data = need(data_);
  const std::uint8_t* pixel = data.pixels.data() + pixelOffset(data, x, y);
  return Color(pixel[0], pixel[1], pixel[2], pixel[3]) / 255.0f;
}

void Texture::fill(Color color) {
  TextureData& data = need(data_);
  const std::uint8_t bytes[4] = {toByte(color.r), toByte(color.g), toByte(color.b),
                                 toByte(color.a)};
  for (std::size_t i = 0; i < data.pixels.size(); i += 4)
    std::copy(bytes, bytes + 4, &data.pixels[i]);
}

// Kept apart from the writes so that any number of setPixel and fill calls cost one upload.
void Texture::apply() { ++need(data_).pixelVersion; }

// Decodes into a local image first, so a failure leaves size and pixels as they were. Success
// replaces both and counts as an apply(); filter, wrap and mipmaps stay.
bool Texture::loadImage(std::span<const std::uint8_t> bytes) {
  TextureData& data = need(data_);
  engine::Image image;
  std::string error;
  if (!engine::decodeImage(bytes, image, error)) {
    log::warning("texture keeps its pixels: " + error);
    return false;
  }
  data.width = image.width;
  data.height = image.height;
  data.pixels = std::move(image.rgba);
  ++data.pixelVersion;
  return true;
}

// The corner is clamped first because the room left for the size depends on it. On a 100 by 50
// texture, rect (80, 10, 40, 60) becomes (80, 10, 20, 40).
Picture Picture::create(Texture texture, glm::vec4 rect, glm::vec2 pivot, float pixelsPerUnit) {
  if (!texture) return {};
  const float width = float(texture.width()), height = float(texture.height());
  glm::vec4 inside;
  inside.x = clampFloat(rect.x, 0.0f, width);
  inside.y = clampFloat(rect.y, 0.0f, height);
  inside.z = clampFloat(rect.z, 0.0f, width - inside.x);
  inside.w = clampFloat(rect.w, 0.0f, height - inside.y);
  return Picture{std::move(texture), inside, pivot, pixelsPerUnit};
}

Picture Picture::whole(Texture texture) {
  // Measured before the handle is moved away below. An empty texture gives a zero rect.
  const glm::vec4 rect(0.0f, 0.0f, float(texture.width()), float(texture.height()));
  return Picture{std::move(texture), rect, glm::vec2(0.5f)};
}

namespace textures {

namespace {}  // namespace

// Every load of one path returns a handle to the same pixels, so a setPixel through one shows in
// all of them.
Texture load(const Asset& picture) {
  const engine::Engine* running = engine::Engine::running();
  const engine::paths::AssetSearch& search =
      running ? running->assetSearch() : engine::paths::defaultAssetSearch();
  // Normalised so that different spellings of one path share a single cache entry.
  const std::string path = search.find(picture.path()).lexically_normal().string();

  engine::TextureCache& cache = engine::textureCache();
  if (const auto it = cache.loaded.find(path); it != cache.loaded.end()) return it->second;
  // A path that failed is neither read nor reported again until the cache is cleared.
  if (cache.failed.count(path)) return {};

  std::vector<std::uint8_t> bytes;
  engine::Image image;
  std::string error;
  bool decoded = false;
  if (picture.empty())
    error = "empty asset reference";
  else
    decoded = engine::readFileBytes(path, engine::files::kPicture, bytes, error) &&
              engine::decodeImage(bytes, image, error);
  if (!decoded) {
    log::warning("no picture " + path + ": " + error);
    cache.failed.insert(path);
    return {};
  }

  // Loaded pictures repeat and have mipmaps, where a plain TextureData starts clamped and without
  // them.
  auto data = std::make_shared<TextureData>();
  data->width = image.width;
  data->height = image.height;
  data->wrap = WrapMode::Repeat;
  data->mipmaps = true;
  data->pixels = std::move(image.rgba);
  Texture texture(std::move(data));
  cache.loaded.emplace(path, texture);
  return texture;
}

}  // namespace textures

}  // namespace host
