/*
 * Converts between encoded picture bytes and bottom-up RGBA pixels, with stb doing the actual
 * coding. Decoding runs its checks from cheap to costly: byte count, PNG header, JPEG tables,
 * stb's own header read, and only then the full decode, whose size must agree with the header.
 * Encoding checks the pixel count, flips the rows into a temporary copy and collects stb's output
 * in a vector, which the file writer then hands on to be saved. Both directions share one
 * row-flipping helper and one side limit.
 */
#include "engine/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include "engine/platform/FileBytes.h"
#include "engine/render/JpegTables.h"
#include "host/Texture.h"

namespace engine {

namespace {

constexpr int kMaxSide = host::Texture::kMaxSize;

std::string sizeText(long long width, long long height) {
  return std::to_string(width) + " × " + std::to_string(height) + " pixels";
}

std::string tooLarge(long long width, long long height) {
  return "the picture is " + sizeText(width, height) + "; sides run 1.." + std::to_string(kMaxSide);
}

bool sideFits(long long side) { return side >= 1 && side <= kMaxSide; }

// Each byte is widened before shifting, since a plain int could overflow at 24 bits. Bytes 0, 0,
// 1, 0 give 256.
std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
         std::uint32_t(p[3]);
}

// stb refuses a PNG that would need over 1 GiB with nothing but "too large"; reading the size
// from IHDR ourselves lets the refusal say how large.
bool pngHeaderSize(std::span<const std::uint8_t> bytes, long long& width, long long& height) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes cover the signature (8), the chunk's length and type (4 + 4), and width and height (4
  // + 4).
  if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
  if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
  width = bigEndian32(bytes.data() + 16);
  height = bigEndian32(bytes.data() + 20);
  return true;
}

const char* stbReason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown fault";
}

// Copies rows, last first: bottom-up to top-down and back.
void copyFlipped(const std::uint8_t* from, int width, int height, std::uint8_t* to) {
  const std::size_t row = std::size_t(width) * 4;
  // With height 3, rows 0, 1, 2 are filled from rows 2, 1, 0. The two buffers must not overlap.
  for (int y = 0; y < height; ++y)
    std::memcpy(to + std::size_t(y) * row, from + std::size_t(height - 1 - y) * row, row);
}

// stb's write callback: `context` is the vector encodePng passes in, and appending keeps the
// result whole however many pieces arrive.
void appendBytes(void* context, void* data, int size) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

bool decodeImage(std::span<const std::uint8_t> bytes, Image& image, std::string& error) {
  if (bytes.empty()) {
    error = "no bytes";
    return false;
  }
  // stb takes the length as an int, so a larger count would not survive the cast below.
  if (bytes.size() > std::size_t(INT_MAX)) {
    error = "over " + std::to_string(INT_MAX) + " bytes";
    return false;
  }
  const int length = int(bytes.size());
  long long headerWidth = 0, headerHeight = 0;
  if (pngHeaderSize(bytes, headerWidth, headerHeight) &&
      !(sideFits(headerWidth) && sideFits(headerHeight))) {
    error = tooLarge(headerWidth, headerHeight);
    return false;
  }
  if (!jpegTablesDefined(bytes, error)) {
    error = "the picture is damaged (" + error + ")";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    error = std::string("not a picture (") + stbReason() + ")";
    return false;
  }
  if (!sideFits(width) || !sideFits(height)) {
    error = tooLarge(width, height);
    return false;
  }
  int decodedWidth = 0, decodedHeight = 0;
  // The final 4 makes stb deliver RGBA whatever the file holds; `channels` still receives the
  // file's own count.
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), length, &decodedWidth, &decodedHeight, &channels, 4);
  if (!pixels) {
    // stb's reason for data that ends early is often a blank or part of a chunk name.
    const std::string reason = stbReason();
    error = "the picture is damaged or cut short";
    if (!reason.empty()) error += " (" + reason + ")";
    return false;
  }
  // The copy below is sized from the header, so a smaller decoded picture would be read past its
  // end.
  if (decodedWidth != width || decodedHeight != height) {
    stbi_image_free(pixels);
    error = "the picture's header says " + sizeText(width, height) + " but it decodes to " +
            sizeText(decodedWidth, decodedHeight);
    return false;
  }
  // `image` is first touched here, so a failed decode leaves the caller's picture unchanged.
  image.width = width;
  image.height = height;
  image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
  copyFlipped(pixels, width, height, image.rgba.data());
  stbi_image_free(pixels);
  return true;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  // copyFlipped trusts the dimensions: a 2 × 3 image must hold exactly 24 bytes.
  if (!sideFits(image.width) || !sideFits(image.height) ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
    return out;
  std::vector<std::uint8_t> topDown(image.rgba.size());
  copyFlipped(image.rgba.data(), image.width, image.height, topDown.data());
  // On failure any partial output is dropped, because callers recognise failure by an empty
  // result.
  if (!stbi_write_png_to_func(appendBytes, &out, image.width, image.height, 4, topDown.data(),
                              image.width * 4))
    out.clear();
  return out;
}

bool writePng(const std::filesystem::path& file, const Image& image, std::string& error) {
  const std::vector<std::uint8_t> png = encodePng(image);
  if (png.empty()) {
    error = "cannot encode a PNG of " + sizeText(image.width, image.height) + " from " +
            std::to_string(image.rgba.size()) + " bytes";
    return false;
  }
  return writeFileBytes(file, png, error);
}

}  // namespace engine
