// Reading the game's screenshots in the window tests: the picture as a screen is read, from the
// top-left corner, and counts of the pixels in a rectangle that pass a test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace apptest {

// The PNG at `path` decoded; a failed expectation (and an empty picture) when it cannot be.
engine::Image readScreenshot(const std::filesystem::path& path);

// Pixel (x, y) counted from the top-left corner.
inline glm::ivec3 pixel(const engine::Image& image, int x, int y) {
  const std::size_t i = (std::size_t(image.height - 1 - y) * image.width + x) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// Pixels of a rectangle (from the top-left) that pass `test`.
template <class Test>
int count(const engine::Image& image, int x0, int y0, int w, int h, Test test) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += test(pixel(image, x, y)) ? 1 : 0;
  return n;
}

}  // namespace apptest
