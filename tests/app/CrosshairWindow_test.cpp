// The crosshair a level shows is the drawn one. In the game's own window, on an X display of
// the test's own, the player template stands before a dark wall: at the default measures the
// middle of the view shows the four arms exactly where the generator paints them, in the
// crosshair's white, and the gap and the corners between the arms show the wall. The same level
// in the headless runner shows which overlays the template builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360;
// The default crosshair: size 10, thickness 5, gap 6 give a 32-pixel texture whose arms are
// 5 wide from texture x (or y) 13, starting 6 from the centre pixel 16.
constexpr int kSide = 32;
constexpr int kArmFrom = 13, kArmTo = 17, kInner = 16 - 6, kOuter = 16 + 6;

// The game's templates with the fixture level added; generated content comes from the build.
fs::path levelAssets(const apptest::Scratch& scratch) {
  const fs::path assets = scratch / "assets";
  fs::create_directories(assets / "scenes");
  for (const char* folder : {"templates", "streaming"})
    fs::create_directory_symlink(fs::path(TARNQUIL_SOURCE_ASSETS) / folder, assets / folder);
  fs::create_symlink(fs::path(TARNQUIL_FIXTURES) / "app" / "crosshair" / "crosshair.json",
                     assets / "scenes" / "crosshair.json");
  return assets;
}

// Texture pixel (x, y), from the bottom-left, is an arm pixel of the default crosshair.
bool onArm(int x, int y) {
  const auto band = [](int v) { return v >= kArmFrom && v <= kArmTo; };
  const auto beyondGap = [](int v) { return v < kInner || v >= kOuter; };
  return (band(x) && beyondGap(y)) || (band(y) && beyondGap(x));
}

TEST(CrosshairWindow, TheMiddleOfTheViewShowsTheDrawnArms) {
  const apptest::Scratch scratch;
  const fs::path assets = levelAssets(scratch);
  const auto shot = scratch / "shot.png";
  const std::string script = R"(
    "$0" --assets "$1" --scene crosshair --windowed )" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             R"( --seconds 3 --screenshot-at "2:$2"
  )";
  const apptest::Outcome game = apptest::runOnOwnDisplay(
      193, 1280, 720, script, {TARNQUIL_GAME_PATH, assets.string(), shot.string()},
      apptest::scratchHome(scratch));
  ASSERT_EQ(game.status, 0) << game.out << game.err;
  EXPECT_EQ(game.err.find("[error]"), std::string::npos) << game.err;
  EXPECT_EQ(game.err.find("out of range"), std::string::npos) << game.err;

  const engine::Image image = apptest::readScreenshot(shot);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  // The texture's bottom-left pixel, as the screenshot counts from the top-left.
  const int left = kWidth / 2 - kSide / 2, bottom = kHeight / 2 + kSide / 2 - 1;
  int armsWrong = 0, restWrong = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const glm::ivec3 p = apptest::pixel(image, left + x, bottom - y);
      if (onArm(x, y))
        armsWrong += std::min({p.r, p.g, p.b}) < 240 ? 1 : 0;
      else
        restWrong += std::max({p.r, p.g, p.b}) > 80 ? 1 : 0;
    }
  EXPECT_EQ(armsWrong, 0) << "arm pixels that are not the crosshair's white";
  EXPECT_EQ(restWrong, 0) << "gap or corner pixels that are not the dark wall";
}

TEST(CrosshairWindow, ThePlayerTemplateBuildsTheDrawnCrosshairAndKeepsTheStaminaMeter) {
  const apptest::Scratch scratch;
  const fs::path assets = levelAssets(scratch);
  const auto dump = scratch / "dump.json";
  const apptest::Outcome run =
      apptest::runBinary({"--assets", assets.string(), "--scene", "crosshair", "--frames", "3",
                          "--dump", dump.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json state = apptest::readJson(dump);
  EXPECT_FALSE(apptest::object(state, "Crosshair Canvas").is_null());
  EXPECT_FALSE(apptest::object(state, "Crosshair Image").is_null());
  // The controller's own overlay still carries the meter, but no picture crosshair.
  EXPECT_FALSE(apptest::object(state, "StaminaMeter").is_null());
  EXPECT_TRUE(apptest::object(state, "Crosshair").is_null());
}

}  // namespace
