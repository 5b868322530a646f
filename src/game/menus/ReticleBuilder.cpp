#include "game/menus/ReticleBuilder.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "game/state/StoreKeys.h"
#include "host/Log.h"
#include "host/Scene.h"
#include "host/Text.h"

namespace game {

namespace {

// The overlay built when the scene gives no image.
constexpr std::string_view kCanvasName = "Crosshair Canvas";
constexpr std::string_view kImageName = "Crosshair Image";

constexpr host::Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kChannelSteps = 255.0f;  // a channel's whole-number range in SetColor

// A slider's value as a whole number of pixels, read back from its text the way the label
// would show it: "12" is 12, while "2.5", or "1E+07" for the ten millions and beyond, is none.
std::optional<int> wholePixels(float value) {
  const std::string text = host::text::formatFloat(value);
  const char* end = text.data() + text.size();
  int pixels = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, pixels);
  if (error != std::errc() || stop != end) return std::nullopt;
  return pixels;
}

// The measure setters alike: a whole slider value, bounded below, drawn, then stored.
template <class Redraw>
void setMeasure(std::string_view setter, float value, int& measure, int lowest,
                storekeys::StoreKey<int> key, Redraw redraw) {
  const std::optional<int> pixels = wholePixels(value);
  if (!pixels) {
    host::log::warning("ReticleBuilder." + std::string(setter) + ": " +
                       host::text::formatFloat(value) +
                       " is not a whole number of pixels; the crosshair is unchanged");
    return;
  }
  measure = *pixels < lowest ? lowest : *pixels;
  redraw();
  storekeys::write(key, measure);
}

}  // namespace

void ReticleBuilder::fields(host::Fields<ReticleBuilder>& f) {
  f("m_CrosshairImage", &ReticleBuilder::m_CrosshairImage);
  f.handler("SetSize", &ReticleBuilder::SetSize);
  f.handler("SetThickness", &ReticleBuilder::SetThickness);
  f.handler("SetGap", &ReticleBuilder::SetGap);
  // A colour is no handler argument, and one name means one method: the channel form keeps the
  // name, the whole colour goes as four reals.
  f.handler("SetColor", &ReticleBuilder::SetColorChannelHandler);
  f.handler("SetColorRGBA", &ReticleBuilder::SetColorRgbaHandler);
}

void ReticleBuilder::onCreate() {
  if (!m_CrosshairImage) InitialiseCrosshairImage();
  GenerateCrosshair();
}

void ReticleBuilder::InitialiseCrosshairImage() {
  host::Object canvas = host::scene::create(kCanvasName);
  canvas.addComponent<host::Canvas>();
  canvas.addComponent<host::CanvasScaler>();

  host::Object imageObject = host::scene::create(kImageName, canvas);
  host::Image& image = imageObject.addComponent<host::Image>();
  m_CrosshairImage = host::Ref<host::Image>(image);
  imageObject.setLocalPosition(glm::vec3(0.0f));
  // The crosshair sits over the middle of every screen; controls under it must still be hit.
  image.raycastTarget = false;
}

void ReticleBuilder::GenerateCrosshair() {
  host::Texture texture = DrawCrosshair(m_Crosshair);
  host::Image& image = *m_CrosshairImage;
  const float side = static_cast<float>(Crosshair::SizeNeeded());
  host::ui::rectOf(image.object()).setSize(glm::vec2(side, side));
  const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(texture.width()),
                        static_cast<float>(texture.height()));
  // The old picture's texture goes with the last handle to it.
  image.picture = host::Picture::create(texture, whole, glm::vec2(0.5f));
}

host::Texture ReticleBuilder::DrawCrosshair(std::optional<Crosshair> crosshair) {
  // The record holds no measures of its own (they are game-wide), so which record is drawn does
  // not change the picture.
  (void)crosshair;
  const int side = Crosshair::SizeNeeded();
  const int thickness = Crosshair::thickness;
  const int size = Crosshair::size;
  const int gap = Crosshair::gap;
  const host::Color color = Crosshair::color;

  host::Texture texture = host::Texture::create(side, side, false);
  texture.setWrapMode(host::WrapMode::Clamp);
  texture.setFilterMode(host::FilterMode::Point);  // hard pixel edges at any size
  DrawBox(0, 0, texture.width(), texture.height(), texture, kClear);

  const int centre = side / 2;
  const int armStart = centre - static_cast<int>(std::ceil(static_cast<float>(thickness) * 0.5f));
  DrawBox(armStart, centre + gap, thickness, size, texture, color);         // up
  DrawBox(centre + gap, armStart, size, thickness, texture, color);         // right
  DrawBox(armStart, centre - gap - size, thickness, size, texture, color);  // down
  DrawBox(centre - gap - size, armStart, size, thickness, texture, color);  // left
  texture.apply();
  return texture;
}

void ReticleBuilder::DrawBox(int startX, int startY, int width, int height, host::Texture& target,
                             host::Color color) {
  // Only the far edges are checked: an arm starting at −1 (an odd thickness filling the whole
  // texture) lands on the edge pixel through the texture's clamped addressing.
  if (startX + width > target.width() || startY + height > target.height()) {
    host::log::warning("Crosshair box is out of range.");
    return;
  }
  for (int x = startX; x < startX + width; ++x)
    for (int y = startY; y < startY + height; ++y) target.setPixel(x, y, color);
}

void ReticleBuilder::SetSize(float newSize) {
  setMeasure("SetSize", newSize, Crosshair::size, 1, storekeys::kCrosshairSize,
             [this] { GenerateCrosshair(); });
}

void ReticleBuilder::SetThickness(float newThickness) {
  setMeasure("SetThickness", newThickness, Crosshair::thickness, 1, storekeys::kCrosshairThickness,
             [this] { GenerateCrosshair(); });
}

void ReticleBuilder::SetGap(float newGap) {
  setMeasure("SetGap", newGap, Crosshair::gap, 0, storekeys::kCrosshairGap,
             [this] { GenerateCrosshair(); });
}

void ReticleBuilder::SetColor(CrosshairColorChannel channel, int value, bool redrawCrosshair) {
  const float share = static_cast<float>(value) / kChannelSteps;
  switch (channel) {
    case CrosshairColorChannel::RED:
      Crosshair::color.r = share;
      break;
    case CrosshairColorChannel::GREEN:
      Crosshair::color.g = share;
      break;
    case CrosshairColorChannel::BLUE:
      Crosshair::color.b = share;
      break;
    case CrosshairColorChannel::ALPHA:
      Crosshair::color.a = share;
      break;
  }
  if (redrawCrosshair) GenerateCrosshair();
}

void ReticleBuilder::SetColor(host::Color color, bool redrawCrosshair) {
  Crosshair::color = color;
  if (redrawCrosshair) GenerateCrosshair();
}

void ReticleBuilder::SetColorChannelHandler(int channel, int value, bool redrawCrosshair) {
  SetColor(static_cast<CrosshairColorChannel>(channel), value, redrawCrosshair);
}

void ReticleBuilder::SetColorRgbaHandler(float r, float g, float b, float a, bool redrawCrosshair) {
  SetColor(host::Color(r, g, b, a), redrawCrosshair);
}

void registerReticleBuilder(host::Registry& registry) {
  registry.component<ReticleBuilder>("ReticleBuilder");
}

}  // namespace game
