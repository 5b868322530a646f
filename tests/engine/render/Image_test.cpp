// The image codec: PNG round trips keep pixels and orientation, JPEG decodes, and bad or hostile
// bytes are refused with a reason before anything large is allocated.
#include "engine/render/Image.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every pixel different, alpha included, so a swapped row or channel shows.
engine::Image patterned(int width, int height) {
  engine::Image image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.rgba.insert(image.rgba.end(), {std::uint8_t(x * 40), std::uint8_t(y * 60),
                                           std::uint8_t(200 - x - y), std::uint8_t(255 - x * y)});
  return image;
}

void appendTo(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data),
              static_cast<std::uint8_t*>(data) + size);
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// A PNG signature and a well-formed IHDR (8-bit RGBA) claiming the size, with no pixel data.
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  putBigEndian(png, 13);
  const std::size_t typeAt = png.size();
  png.insert(png.end(), {'I', 'H', 'D', 'R'});
  putBigEndian(png, width);
  putBigEndian(png, height);
  png.insert(png.end(), {8, 6, 0, 0, 0});
  putBigEndian(png, crc32(png.data() + typeAt, png.size() - typeAt));
  return png;
}

TEST(ImageTest, CrcHelperMatchesTheKnownCheckValue) {
  const std::string text = "123456789";
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0xcbf43926u);
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndOrientation) {
  const engine::Image image = patterned(5, 3);
  const Bytes png = engine::encodePng(image);
  ASSERT_FALSE(png.empty());

  engine::Image back;
  std::string error;
  ASSERT_TRUE(engine::decodeImage(png, back, error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, image.rgba);

  // The file itself runs top-down: its first row is the image's top row.
  int width = 0, height = 0, channels = 0;
  stbi_uc* raw = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4);
  ASSERT_NE(raw, nullptr);
  const std::size_t topRow = std::size_t(2) * 5 * 4;
  EXPECT_EQ(Bytes(raw, raw + 20), Bytes(image.rgba.begin() + topRow, image.rgba.end()));
  stbi_image_free(raw);
}

TEST(ImageTest, JpegDecodesBottomUp) {
  // 16 × 16, top half red and bottom half blue, written top-down as files are.
  const int side = 16;
  Bytes topDown;
  for (int row = 0; row < side; ++row)
    for (int x = 0; x < side; ++x) {
      const bool top = row < side / 2;
      topDown.insert(topDown.end(),
                     {std::uint8_t(top ? 230 : 20), 20, std::uint8_t(top ? 20 : 230)});
    }
  Bytes jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, side, side, 3, topDown.data(), 95));

  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::decodeImage(jpeg, image, error)) << error;
  ASSERT_EQ(image.width, side);
  ASSERT_EQ(image.height, side);
  ASSERT_EQ(image.rgba.size(), std::size_t(side * side * 4));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::uint8_t* p = &image.rgba[(std::size_t(y) * side + x) * 4];
      const bool bottom = y < side / 2;
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      EXPECT_NEAR(p[0], bottom ? 20 : 230, 12);
      EXPECT_NEAR(p[2], bottom ? 230 : 20, 12);
      EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageTest, BytesThatAreNoPictureFailWithAReason) {
  const Bytes png = engine::encodePng(patterned(8, 8));
  const std::string text = "certainly not a picture";
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"signature only", Bytes(png.begin(), png.begin() + 8)},
      {"header only", pngHeader(8, 8)},
      {"truncated", Bytes(png.begin(), png.begin() + png.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Image image{2, 1, Bytes(8, 7)};
    std::string error;
    EXPECT_FALSE(engine::decodeImage(c.bytes, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.rgba, Bytes(8, 7));
  }
}

TEST(ImageTest, OversizedHeadersAreRefusedBeforeDecoding) {
  // Header-only PNGs: had the decoder been reached it would have failed on missing data instead.
  const struct {
    std::uint32_t width, height;
    const char* size;
  } pngs[] = {{100000, 100000, "100000 × 100000"}, {8193, 1, "8193 × 1"}, {1, 8193, "1 × 8193"}};
  for (const auto& c : pngs) {
    SCOPED_TRACE(c.size);
    engine::Image image;
    std::string error;
    EXPECT_FALSE(engine::decodeImage(pngHeader(c.width, c.height), image, error));
    EXPECT_NE(error.find(c.size), std::string::npos) << error;
    EXPECT_NE(error.find("8192"), std::string::npos) << error;
  }

  // A real JPEG whose frame header is patched to claim 9000 × 9000.
  const Bytes rgb(8 * 8 * 3, 128);
  Bytes jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, 8, 8, 3, rgb.data(), 90));
  std::size_t frame = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size() && frame == 0; ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) frame = i;
  ASSERT_NE(frame, 0u);
  for (std::size_t at : {frame + 5, frame + 7}) {  // height, then width, big-endian
    jpeg[at] = 9000 >> 8;
    jpeg[at + 1] = 9000 & 0xff;
  }
  engine::Image image;
  std::string error;
  EXPECT_FALSE(engine::decodeImage(jpeg, image, error));
  EXPECT_NE(error.find("9000 × 9000"), std::string::npos) << error;
}

// A scan that names a Huffman table the file never defines would be decoded from whatever
// memory stb left there, and stops the program on stb's assertion: it is refused first. The
// tables a progressive scan does not use may be undefined.
TEST(ImageTest, JpegScansNamingUndefinedTablesAreRefused) {
  const Bytes rgb(8 * 8 * 3, 128);
  Bytes jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, 8, 8, 3, rgb.data(), 90));
  std::size_t scan = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size() && scan == 0; ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) scan = i;
  ASSERT_NE(scan, 0u);
  const std::size_t firstTables = scan + 6;  // marker, length, count, then component 1's id
  const struct {
    std::uint8_t tables;  // DC table << 4 | AC table of the scan's first component
    const char* error;    // empty: decodes
  } cases[] = {
      {0x00, ""},
      {0x30, "uses DC table 3, which the file never defines"},
      {0x02, "uses AC table 2, which the file never defines"},
      {0x0f, "uses AC table 15, which the file never defines"},
  };
  // Made by another encoder (jpegtran -progressive): its first DC scan names AC table 0 for
  // components that get theirs only before the AC scans.
  {
    std::ifstream in(TARNQUIL_FIXTURES "/render/pictures/progressive.jpg", std::ios::binary);
    const Bytes progressive{std::istreambuf_iterator<char>(in), {}};
    engine::Image image;
    std::string error;
    EXPECT_TRUE(engine::decodeImage(progressive, image, error)) << error;
    EXPECT_EQ(image.width, 2);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Bytes bytes = jpeg;
    bytes[firstTables] = c.tables;
    engine::Image image;
    std::string error;
    EXPECT_EQ(engine::decodeImage(bytes, image, error), *c.error == 0) << error;
    if (*c.error) {
      EXPECT_NE(error.find("damaged"), std::string::npos) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(ImageTest, EncodeRefusesAnImageWhoseSizeDoesNotMatchItsPixels) {
  EXPECT_TRUE(engine::encodePng(engine::Image{2, 2, Bytes(15, 0)}).empty());
  EXPECT_TRUE(engine::encodePng(engine::Image{0, 0, {}}).empty());
  EXPECT_FALSE(engine::encodePng(engine::Image{2, 2, Bytes(16, 0)}).empty());
}

TEST(ImageTest, WritePngMakesFoldersAndLeavesOnlyTheFile) {
  testsupport::TempFolder folder("image");
  const auto file = folder.path() / "shots" / "today" / "shot.png";
  const engine::Image image = patterned(4, 6);
  std::string error;
  ASSERT_TRUE(engine::writePng(file, image, error)) << error;

  std::ifstream in(file, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  engine::Image back;
  ASSERT_TRUE(engine::decodeImage(bytes, back, error)) << error;
  EXPECT_EQ(back.rgba, image.rgba);

  // Writing again replaces the file, and no temporary file stays behind.
  ASSERT_TRUE(engine::writePng(file, patterned(2, 2), error)) << error;
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ImageTest, WritePngFailsWithAReason) {
  testsupport::TempFolder folder("image");
  const auto blocker = folder.path() / "file";
  std::ofstream(blocker) << "x";
  std::string error;
  EXPECT_FALSE(engine::writePng(blocker / "shot.png", patterned(2, 2), error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(
      engine::writePng(folder.path() / "bad.png", engine::Image{3, 3, Bytes(4, 0)}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "bad.png"));
}

}  // namespace
