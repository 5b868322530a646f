// Textures as game code sees them: pixel addressing under both wrap modes, colour rounding,
// refused sizes, the empty texture, the version counters the renderer uploads by, decoding, and
// the shared cache of asset pictures.
#include "host/Texture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/FileBytes.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Image.h"
#include "engine/render/TextureData.h"

#include "LogLines.h"
#include "NotRegularFiles.h"
#include "TempFolder.h"

namespace {

using host::Color;
using host::FilterMode;
using host::Texture;
using host::WrapMode;

// Starts a test with an empty log and an empty texture cache. Both are process-wide, so without
// this the exact line counts would include other tests' messages and a load could return a picture
// decoded earlier.
class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::instance().clear();
    engine::clearTextureCache();
  }
  void TearDown() override { engine::clearTextureCache(); }
};

// Red 10·x + 1, green 10·y + 1 (bytes), so a read names the pixel it landed on.
Texture numbered(int width, int height) {
  // Bytes must stay within 255 for where() to decode them, so sides may go up to 26: pixel 25
  // gives 10·25 + 1 = 251, while pixel 26 would give 261 and be clamped.
  Texture texture = Texture::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture.setPixel(x, y, Color((10 * x + 1) / 255.0f, (10 * y + 1) / 255.0f, 0, 1));
  return texture;
}

// Undoes numbered(): a red byte of 21 gives (21 - 1) / 10 = 2. It reads through pixel(), so the
// wrap mode has already been applied to x and y. Rounding matters because byte / 255 · 255 may
// come out just under a whole number, and truncating 20.99 to 20 would name column 1 instead of 2.
glm::ivec2 where(const Texture& texture, int x, int y) {
  const Color c = texture.pixel(x, y);
  return {(int(std::lround(c.r * 255)) - 1) / 10, (int(std::lround(c.g * 255)) - 1) / 10};
}

TEST_F(TextureTest, CreateGivesTransparentBlackBilinearClamped) {
  const Texture texture = Texture::create(3, 2, true);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture.width(), 3);
  EXPECT_EQ(texture.height(), 2);
  EXPECT_TRUE(texture.mipmaps());
  EXPECT_EQ(texture.filterMode(), FilterMode::Bilinear);
  EXPECT_EQ(texture.wrapMode(), WrapMode::Clamp);
  EXPECT_EQ(texture.data()->pixels, std::vector<std::uint8_t>(3 * 2 * 4, 0));
  EXPECT_FALSE(Texture::create(1, 1).mipmaps());
  // The limit itself is accepted; the next test covers sizes just outside the range.
  EXPECT_TRUE(Texture::create(Texture::kMaxSize, 1));
}

TEST_F(TextureTest, CreateRefusesSidesOutsideTheRange) {
  // The text is what the log line must contain. Both sides at INT_MAX would overflow an int if
  // multiplied before being checked, and for the extreme values the number alone is matched.
  const struct {
    int width, height;
    const char* size;
  } cases[] = {{0, 1, "0 × 1"},
               {1, 0, "1 × 0"},
               {-5, 5, "-5 × 5"},
               {8193, 1, "8193 × 1"},
               {1, 8193, "1 × 8193"},
               {INT_MAX, INT_MAX, "2147483647"},
               {INT_MIN, 1, "-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // Cleared per case so that the count below belongs to this size alone.
    engine::Log::instance().clear();
    EXPECT_FALSE(Texture::create(c.width, c.height));
    EXPECT_EQ(testsupport::logLinesContaining(c.size), 1);
  }
}

TEST_F(TextureTest, ColoursRoundToTheNearestByte) {
  Texture texture = Texture::create(1, 1);
  // Scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 1.4 / 255 gives 1 and 1.6 / 255 gives
  // 2. Values outside 0 to 1 are clamped, infinity included. NaN must be caught before the
  // conversion, because turning it into an integer is undefined in C++; it becomes 0.
  const struct {
    float in;
    int byte;
  } cases[] = {{0.0f, 0},
               {1.0f, 255},
               {0.5f, 128},
               {1.4f / 255, 1},
               {1.6f / 255, 2},
               {254.4f / 255, 254},
               {-0.3f, 0},
               {1.7f, 255},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Red and alpha carry the case. Green and blue stay fixed to show that the channels do not
    // mix: 0.25 · 255 = 63.75 gives 64, and 0.75 · 255 = 191.25 gives 191.
    texture.setPixel(0, 0, Color(c.in, 0.25f, 0.75f, c.in));
    EXPECT_EQ(texture.data()->pixels[0], c.byte);
    EXPECT_EQ(texture.data()->pixels[3], c.byte);
    const Color back = texture.pixel(0, 0);
    // Reading returns the stored byte over 255, not the colour written, so 0.5 comes back as 128 /
    // 255.
    EXPECT_EQ(back.r, c.byte / 255.0f);
    EXPECT_EQ(back.g, 64 / 255.0f);
    EXPECT_EQ(back.b, 191 / 255.0f);
  }
}

TEST_F(TextureTest, OutOfRangeCoordinatesFollowTheWrapMode) {
  Texture texture = numbered(4, 3);
  // The texture is 4 wide and 3 high. Repeat needs a remainder that is not negative, whereas C++
  // gives -5 % 4 = -1, so a width is added to reach 3. Exact multiples such as -8 must give 0 and
  // not 4. For INT_MIN the remainders are 0 by 4 and -2 by 3, hence {0, 1}; negating INT_MIN would
  // overflow, so it is worth keeping as a case.
  const struct {
    WrapMode wrap;
    int x, y;
    glm::ivec2 lands;
  } cases[] = {
      {WrapMode::Clamp, 2, 1, {2, 1}},
      {WrapMode::Repeat, 2, 1, {2, 1}},
      {WrapMode::Clamp, -1, -1, {0, 0}},
      {WrapMode::Clamp, 4, 3, {3, 2}},
      {WrapMode::Clamp, INT_MAX, INT_MIN, {3, 0}},
      {WrapMode::Clamp, INT_MIN, INT_MAX, {0, 2}},
      {WrapMode::Repeat, -1, -1, {3, 2}},
      {WrapMode::Repeat, 4, 3, {0, 0}},
      {WrapMode::Repeat, -5, 7, {3, 1}},
      {WrapMode::Repeat, -8, -6, {0, 0}},
      {WrapMode::Repeat, INT_MAX, INT_MAX, {3, 1}},
      {WrapMode::Repeat, INT_MIN, INT_MIN, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    texture.setWrapMode(c.wrap);
    EXPECT_EQ(where(texture, c.x, c.y), c.lands);
  }

  // Writes land on the same pixel reads do.
  texture.setWrapMode(WrapMode::Repeat);
  // Under Repeat, -1 becomes column 3 and INT_MAX % 3 = 1 becomes row 1.
  texture.setPixel(-1, INT_MAX, Color(1));
  EXPECT_EQ(texture.pixel(3, 1), Color(1));
  texture.setWrapMode(WrapMode::Clamp);
  // Under Clamp the same kind of stray write goes to the nearest edge: column 0 and row 2.
  texture.setPixel(INT_MIN, 99, Color(0.0f));
  EXPECT_EQ(texture.pixel(0, 2), Color(0.0f));
  // Still 48 bytes, so writes outside the texture have not grown the storage.
  EXPECT_EQ(texture.data()->pixels.size(), std::size_t(4 * 3 * 4));
}

TEST_F(TextureTest, FillWritesEveryPixel) {
  Texture texture = numbered(3, 2);
  texture.fill(Color(0.2f, 0.4f, 0.6f, 0.8f));
  std::vector<std::uint8_t> expected;
  // Six pixels for 3 × 2, with 0.2, 0.4, 0.6 and 0.8 times 255 giving 51, 102, 153 and 204.
  for (int i = 0; i < 6; ++i) expected.insert(expected.end(), {51, 102, 153, 204});
  EXPECT_EQ(texture.data()->pixels, expected);
}

TEST_F(TextureTest, AnEmptyTextureThrowsOnUse) {
  // An empty handle still answers size and mipmap questions with zero and false, so callers may
  // ask those without testing it first. Reading or changing pixels or sampler settings throws.
  Texture empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.width(), 0);
  EXPECT_EQ(empty.height(), 0);
  EXPECT_FALSE(empty.mipmaps());
  // A valid PNG, so that the throw from loadImage() can be put down to the empty handle and not to
  // bad bytes.
  const std::vector<std::uint8_t> png = engine::encodePng(engine::Image{1, 1, {1, 2, 3, 4}});
  EXPECT_THROW(empty.setPixel(0, 0, Color(1)), host::MissingReference);
  EXPECT_THROW(empty.pixel(0, 0), host::MissingReference);
  EXPECT_THROW(empty.fill(Color(1)), host::MissingReference);
  EXPECT_THROW(empty.apply(), host::MissingReference);
  EXPECT_THROW(empty.loadImage(png), host::MissingReference);
  EXPECT_THROW(empty.filterMode(), host::MissingReference);
  EXPECT_THROW(empty.setFilterMode(FilterMode::Point), host::MissingReference);
  EXPECT_THROW(empty.wrapMode(), host::MissingReference);
  EXPECT_THROW(empty.setWrapMode(WrapMode::Repeat), host::MissingReference);
}

TEST_F(TextureTest, VersionsMoveForTheRenderer) {
  Texture texture = Texture::create(2, 2);
  // A reference to the live data, so the checks below see each change. Versions are compared with
  // their starting values because the first number is no part of the contract.
  const host::TextureData& data = *texture.data();
  const auto pixels = data.pixelVersion, sampler = data.samplerVersion;

  texture.setPixel(0, 0, Color(1));
  EXPECT_EQ(data.pixelVersion, pixels);  // not seen until applied
  texture.apply();
  EXPECT_EQ(data.pixelVersion, pixels + 1);
  // apply() moves the version even when nothing was written since the last call; it does not look
  // for differences.
  texture.apply();
  EXPECT_EQ(data.pixelVersion, pixels + 2);
  EXPECT_EQ(data.samplerVersion, sampler);

  texture.setFilterMode(FilterMode::Bilinear);  // unchanged
  EXPECT_EQ(data.samplerVersion, sampler);
  texture.setFilterMode(FilterMode::Point);
  EXPECT_EQ(data.samplerVersion, sampler + 1);
  // Sampler settings take effect without apply(), and they leave the pixel version alone, so
  // changing a filter does not ask for the pixels again.
  texture.setWrapMode(WrapMode::Repeat);
  EXPECT_EQ(data.samplerVersion, sampler + 2);
  EXPECT_EQ(texture.filterMode(), FilterMode::Point);
  EXPECT_EQ(texture.wrapMode(), WrapMode::Repeat);
  EXPECT_EQ(data.pixelVersion, pixels + 2);
}

TEST_F(TextureTest, CopiesNameOneTexture) {
  Texture a = Texture::create(2, 2);
  Texture b = a;
  // A Texture is a handle: the copy shares the pixels, so a write through b is read through a, and
  // the two compare equal.
  b.setPixel(1, 1, Color(1));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.pixel(1, 1), Color(1));
  EXPECT_FALSE(a == Texture::create(2, 2));
}

TEST_F(TextureTest, LoadImageTakesThePictureAndKeepsTheSettings) {
  Texture texture = Texture::create(1, 1, true);
  // Both settings differ from what create() gives, so a load that reset them would be noticed.
  texture.setFilterMode(FilterMode::Point);
  texture.setWrapMode(WrapMode::Repeat);
  const auto pixels = texture.data()->pixelVersion;
  const auto sampler = texture.data()->samplerVersion;

  // 2 × 3, bottom-left red and top-right blue.
  engine::Image image{2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 255)};
  image.rgba[0] = 255, image.rgba[1] = 0, image.rgba[2] = 0;
  // Rows run from the bottom up, four bytes a pixel. Pixel (1, 2) starts at (2 rows · 2 wide + 1)
  // · 4 = 20, the last four of 24 bytes; its alpha stays at the 255 filled in above.
  std::uint8_t* topRight = &image.rgba[(2 * 2 + 1) * 4];
  topRight[0] = 0, topRight[1] = 0, topRight[2] = 255;
  ASSERT_TRUE(texture.loadImage(engine::encodePng(image)));

  EXPECT_EQ(texture.width(), 2);
  EXPECT_EQ(texture.height(), 3);
  EXPECT_EQ(texture.data()->pixels, image.rgba);
  EXPECT_EQ(texture.pixel(0, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(texture.pixel(1, 2), Color(0, 0, 1, 1));
  EXPECT_EQ(texture.filterMode(), FilterMode::Point);
  EXPECT_EQ(texture.wrapMode(), WrapMode::Repeat);
  EXPECT_TRUE(texture.mipmaps());
  // A successful load counts as applied: the version moves by one with no call to apply().
  EXPECT_EQ(texture.data()->pixelVersion, pixels + 1);
  EXPECT_EQ(texture.data()->samplerVersion, sampler);
}

TEST_F(TextureTest, LoadImageFailureLeavesTheTextureAlone) {
  Texture texture = numbered(3, 2);
  const std::vector<std::uint8_t> before = texture.data()->pixels;
  const auto version = texture.data()->pixelVersion;
  // Cut to 30 bytes below, this ends inside the header chunk, since a PNG's signature and IHDR
  // take 8 + 25 = 33. Its 8 × 8 size differs from the texture's 3 × 2, so a load that changed the
  // size before failing would show.
  const std::vector<std::uint8_t> png =
      engine::encodePng(engine::Image{8, 8, std::vector<std::uint8_t>(256, 9)});
  const std::string text = "GIF? no.";
  const std::vector<std::vector<std::uint8_t>> bad = {
      std::vector<std::uint8_t>(text.begin(), text.end()),
      std::vector<std::uint8_t>(png.begin(), png.begin() + 30),
      {}};
  for (const auto& bytes : bad) {
    engine::Log::instance().clear();
    EXPECT_FALSE(texture.loadImage(bytes));
    // One line of any kind, so a failed load is neither silent nor reported twice.
    EXPECT_EQ(engine::Log::instance().lines().size(), 1u);
    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_EQ(texture.data()->pixels, before);
    EXPECT_EQ(texture.data()->pixelVersion, version);
  }
}

TEST_F(TextureTest, PicturesStayInsideTheirTexture) {
  const Texture texture = Texture::create(10, 8);
  // Rectangles are x, y, width, height. The corner is brought inside the 10 × 8 texture and the
  // size is cut to what remains: from x = 4 a width of 100 becomes 10 - 4 = 6. A corner at (20,
  // 20) moves to (10, 8) with nothing left, and a negative width becomes 0.
  const struct {
    glm::vec4 rect, expected;
  } cases[] = {
      {{2, 3, 4, 5}, {2, 3, 4, 5}},   {{-5, -5, 100, 100}, {0, 0, 10, 8}},
      {{4, 2, 100, 1}, {4, 2, 6, 1}}, {{20, 20, 5, 5}, {10, 8, 0, 0}},
      {{1, 1, -3, 2}, {1, 1, 0, 2}},
  };
  for (const auto& c : cases) {
    const host::Picture picture = host::Picture::create(texture, c.rect, glm::vec2(0, 1), 50);
    EXPECT_EQ(picture.rect, c.expected);
    EXPECT_EQ(picture.texture, texture);
    EXPECT_EQ(picture.pivot, glm::vec2(0, 1));
    EXPECT_EQ(picture.pixelsPerUnit, 50);
  }
  const host::Picture whole = host::Picture::whole(texture);
  EXPECT_EQ(whole.rect, glm::vec4(0, 0, 10, 8));
  EXPECT_EQ(whole.pivot, glm::vec2(0.5f));
  EXPECT_FALSE(host::Picture::create(Texture(), glm::vec4(0, 0, 1, 1)));
}

TEST_F(TextureTest, DroppingTheLastHandleReleasesItsGpuTexture) {
  // Static so that the lambda below can reach it without a capture. It therefore keeps its
  // contents if the test is repeated in one process, hence the clear().
  static std::vector<std::uint32_t> released;
  released.clear();
  engine::setGpuTextureRelease([](std::uint32_t name, std::uint32_t) { released.push_back(name); });
  {
    Texture uploaded = Texture::create(1, 1);
    // Setting a name by hand stands in for an upload. neverUploaded gets none, and its absence
    // from the list shows that the callback is skipped for textures the GPU never held.
    uploaded.data()->gpuName = 7;
    Texture copy = uploaded;
    Texture neverUploaded = Texture::create(1, 1);
    // Drops one of two handles; the release comes at the closing brace, when the copy goes.
    uploaded = Texture();
    EXPECT_TRUE(released.empty());  // the copy still holds it
  }
  // Taken away before the test ends, so textures dropped later do not call into it.
  engine::setGpuTextureRelease(nullptr);
  EXPECT_EQ(released, std::vector<std::uint32_t>{7});

  Texture orphan = Texture::create(1, 1);
  orphan.data()->gpuName = 9;
  orphan = Texture();  // no renderer: nothing to call
  EXPECT_EQ(released, std::vector<std::uint32_t>{7});
}

// Adds an engine whose assets lie in a temporary folder, so tests can write and replace pictures.
// The base class clears the log and cache before the engine starts, and clears the cache again
// after the engine is gone.
class TextureLoadTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    engine::EngineOptions options;
    options.assets = assets_.path();
    options.storeFile = assets_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    engine_.reset();
    TextureTest::TearDown();
  }
  void writePicture(const std::string& path, const engine::Image& image) {
    std::string error;
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(engine::writePng(assets_.path() / path, image, error)) << error;
  }

  // Must stay above engine_, so that the folder is removed after the engine has been destroyed.
  testsupport::TempFolder assets_{"textures"};
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(TextureLoadTest, DecodesOnceAndShares) {
  const engine::Image image{2, 1, {255, 0, 0, 255, 0, 255, 0, 128}};
  writePicture("pictures/pair.png", image);

  const Texture first = host::textures::load(host::Asset("pictures/pair.png"));
  ASSERT_TRUE(first);
  // The half-transparent green keeps its 255 beside alpha 128, so colours are not multiplied by
  // alpha on loading.
  EXPECT_EQ(first.data()->pixels, image.rgba);
  EXPECT_EQ(first.filterMode(), FilterMode::Bilinear);
  // Asset pictures start out repeating and with mipmaps, unlike create(), which clamps and makes
  // mipmaps on request.
  EXPECT_EQ(first.wrapMode(), WrapMode::Repeat);
  EXPECT_TRUE(first.mipmaps());
  EXPECT_EQ(host::textures::load(host::Asset("pictures/pair.png")), first);
  // The spelling with "./" finds the same entry, so one file is not decoded twice under two paths.
  EXPECT_EQ(host::textures::load(host::Asset("pictures/./pair.png")), first);

  // Once forgotten, the file is read again; the old handle keeps its own pixels.
  engine::clearTextureCache();
  writePicture("pictures/pair.png", engine::Image{1, 1, {1, 2, 3, 4}});
  const Texture second = host::textures::load(host::Asset("pictures/pair.png"));
  ASSERT_TRUE(second);
  EXPECT_FALSE(second == first);
  EXPECT_EQ(second.width(), 1);
  EXPECT_EQ(first.width(), 2);
}

TEST_F(TextureLoadTest, AFailingPathLogsOnce) {
  std::ofstream(assets_.path() / "broken.png") << "not a picture";
  for (const char* path : {"missing.png", "broken.png"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(host::textures::load(host::Asset(path)));
    // The second attempt fails from the remembered result, without another log line.
    EXPECT_FALSE(host::textures::load(host::Asset(path)));
    EXPECT_EQ(testsupport::logLinesContaining(path), 1);
  }
  EXPECT_EQ(testsupport::logLinesContaining("not a picture"), 1);
  EXPECT_FALSE(host::textures::load(host::Asset()));
}

TEST_F(TextureLoadTest, PipesDevicesAndOversizedPicturesAreRefusedWithoutBeingRead) {
  // The size limit comes from kPicture and not from a number written here, so the oversized case
  // follows it if it changes. Opening a pipe that has no writer can block, so the kind of file
  // must be checked before reading or this test could hang.
  for (const auto& c : testsupport::makeNotRegularFiles(assets_.path() / "pictures", "picture",
                                                        ".png", engine::files::kPicture.maxBytes)) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(host::textures::load(host::Asset("pictures/" + c.path.filename().string())));
    EXPECT_EQ(testsupport::logLinesContaining(c.path.filename().string() + ": " + c.reason), 1);
  }
}

TEST_F(TextureLoadTest, WithoutAnEngineReadsTheDefaultAssetsFolder) {
  // Loading must still work with no engine alive. The file need not exist: the full path in the
  // log line tells which folder was searched.
  engine_.reset();
  EXPECT_FALSE(host::textures::load(host::Asset("pictures/no-such-picture.png")));
  EXPECT_EQ(testsupport::logLinesContaining(
                (engine::paths::defaultAssetsFolder() / "pictures/no-such-picture.png").string()),
            1);
}

}  // namespace
