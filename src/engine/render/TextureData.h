// The pixel storage behind host::Texture. Game code writes pixels here through the handle; the
// renderer uploads them when pixelVersion (or, for the sampler, samplerVersion) has moved past
// what it last sent, and keeps its GL texture name here so that the texture and its GPU copy
// live and die together.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Texture.h"

namespace host {

struct TextureData {
  int width = 0, height = 0;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  bool mipmaps = false;
  std::vector<std::uint8_t> pixels;  // RGBA8, width*height*4, row 0 is the bottom row
  std::uint64_t pixelVersion = 1;    // moves on at every apply() / loadImage()
  std::uint64_t samplerVersion = 1;  // moves on when filter or wrap changes
  // Owned by the renderer: its GL texture name, the context that name belongs to (a name from
  // a context that has gone means nothing), and the versions it last uploaded.
  std::uint32_t gpuName = 0;
  std::uint32_t gpuContext = 0;
  std::uint64_t gpuPixelVersion = 0, gpuSamplerVersion = 0;

  TextureData() = default;
  // A copy would name the same GL texture and free it twice.
  TextureData(const TextureData&) = delete;
  TextureData& operator=(const TextureData&) = delete;
  ~TextureData();  // hands a non-zero gpuName to the release hook, if one is set
};

}  // namespace host

namespace engine {

// The renderer sets this while its GL context lives, so textures dropped by game code free their
// GL texture on the main thread (when the name belongs to that context); nullptr: nothing to
// free.
using GpuTextureRelease = void (*)(std::uint32_t gpuName, std::uint32_t gpuContext);
void setGpuTextureRelease(GpuTextureRelease release);

// Forgets every texture host::textures::load decoded (handles still held keep theirs) and every
// path it failed on, so a later load reads the file again.
void clearTextureCache();

}  // namespace engine
