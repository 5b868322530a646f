// Pictures: the decoder every texture and widget image goes through (PNG, JPEG).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Image image;
  std::string error;
  if (engine::decodeImage(std::span(data, size), image, error) &&
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
    __builtin_trap();  // a decoded picture whose pixels do not match its size
  return 0;
}
