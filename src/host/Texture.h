// Textures and pictures. A texture is an RGBA8 image in memory that the renderer and the widgets
// draw from; game code draws into it pixel by pixel and then applies the changes, or decodes a
// PNG or JPEG into it. A picture is a rectangle of a texture with a pivot, as image widgets show
// it. Both are value handles: copies name the same texture, and the texture lives while any
// handle (or a widget or material showing it) does.
//
// Pixel coordinates run x to the right and y upward from the bottom-left pixel (0, 0).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <glm/glm.hpp>

#include "host/References.h"

namespace host {

using Color = glm::vec4;  // red, green, blue, alpha, each 0..1

// How a texture is sampled between pixels: the nearest pixel (hard edges) or a blend of four.
enum class FilterMode : std::uint8_t { Point, Bilinear };
// What coordinates outside the texture address: the edge pixel, or the texture again.
enum class WrapMode : std::uint8_t { Clamp, Repeat };

// Engine-owned pixel storage; game code only holds it through Texture.
struct TextureData;

class Texture {
 public:
  // The largest side a texture may have, in pixels.
  static constexpr int kMaxSize = 8192;

  // An empty texture: operator bool is false and every pixel call throws MissingReference.
  Texture() = default;
  // Any time. A width × height texture of transparent black pixels, bilinear and clamped, with
  // smaller mip levels when `mipmaps`. Sides below 1 or above kMaxSize give an empty texture and
  // a log line.
  static Texture create(int width, int height, bool mipmaps = false);

  explicit operator bool() const { return data_ != nullptr; }
  friend bool operator==(const Texture& a, const Texture& b) { return a.data_ == b.data_; }

  // Pixels; 0 for an empty texture.
  int width() const;
  int height() const;
  bool mipmaps() const;

  FilterMode filterMode() const;
  void setFilterMode(FilterMode mode);
  WrapMode wrapMode() const;
  void setWrapMode(WrapMode mode);

  // Any time. Writes one pixel (colour channels clamped to 0..1). A coordinate outside the
  // texture follows the wrap mode: the edge pixel when clamped, the texture again when
  // repeating; nothing is ever written outside the texture. Seen by the renderer after apply().
  void setPixel(int x, int y, Color color);
  // The pixel as last written (8 bits per channel), with the same addressing as setPixel.
  Color pixel(int x, int y) const;
  // Writes every pixel.
  void fill(Color color);
  // Any time. Hands the pixels written since the last apply to the renderer (uploaded before
  // the next draw that uses the texture).
  void apply();

  // Any time. Decodes PNG or JPEG bytes into this texture, which takes the picture's size and
  // keeps its filter, wrap and mip settings; applied at once. False, with the texture
  // unchanged and a log line, for bytes that are not a picture or one larger than kMaxSize.
  bool loadImage(std::span<const std::uint8_t> bytes);

  // Engine use: the pixel storage (nullptr when empty).
  TextureData* data() const { return data_.get(); }
  const std::shared_ptr<TextureData>& shared() const { return data_; }
  explicit Texture(std::shared_ptr<TextureData> data) : data_(std::move(data)) {}

 private:
  std::shared_ptr<TextureData> data_;
};

// A rectangle of a texture as image widgets show it.
struct Picture {
  Texture texture;
  glm::vec4 rect{0.0f};       // x, y, width, height in texture pixels from the bottom-left
  glm::vec2 pivot{0.5f};      // the picture's own origin, as shares of the rectangle
  float pixelsPerUnit = 100;  // texture pixels per canvas or world unit

  // Any time. A picture of the rectangle (clamped to the texture); an empty picture for an
  // empty texture.
  static Picture create(Texture texture, glm::vec4 rect, glm::vec2 pivot = glm::vec2(0.5f),
                        float pixelsPerUnit = 100);
  // The whole texture, pivot at the centre.
  static Picture whole(Texture texture);

  explicit operator bool() const { return bool(texture); }
  friend bool operator==(const Picture&, const Picture&) = default;
};

namespace textures {

// Any time. The picture file (PNG or JPEG) under the assets folder as a texture, bilinear,
// repeating, with mip levels; decoded once per path and shared. An empty texture and one log
// line per path when the file cannot be read or decoded.
Texture load(const Asset& picture);

}  // namespace textures

}  // namespace host
