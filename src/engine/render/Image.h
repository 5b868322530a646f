// The engine's image codec on stb: PNG and JPEG (and whatever else stb_image reads) in, PNG out.
// Images here run bottom-up like textures and screenshots; the files run top-down, and the flip
// happens in this codec rather than through stb's process-wide flip flags, which other users of
// stb may rely on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width*height*4, row 0 is the bottom row
};

// PNG or JPEG (whatever stb_image reads; always 4 channels out). False with a reason for bytes
// that are not a picture, or a picture with a side above host::Texture::kMaxSize (checked from
// the header before decoding, so a hostile header cannot make us allocate gigabytes).
bool decodeImage(std::span<const std::uint8_t> bytes, Image& image, std::string& error);

// PNG bytes of the image (rows bottom-up in, standard top-down PNG out); empty when the image's
// size does not match its pixels or a side is outside 1..host::Texture::kMaxSize.
std::vector<std::uint8_t> encodePng(const Image& image);

// Writes a PNG file, making missing parent folders; written to a temporary name in the same
// folder and renamed into place, so a crash never leaves half a file. False with a reason.
bool writePng(const std::filesystem::path& file, const Image& image, std::string& error);

}  // namespace engine
