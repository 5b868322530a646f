// A walking enemy has a body that moves. In the game's own window, on an X display of the
// test's own, the game's enemy template chases a player marker across the view in front of a
// plain wall (seen from its side, running); screenshots a moment apart show the enemy in another
// place each time and its legs in different poses: spread in a stride, then closer together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960, kHeight = 540;
constexpr int kShots = 10;
constexpr double kFirstShot = 1.0, kShotEvery = 0.13;  // s of the run

// The game's templates with the fixture level added; generated content comes from the build.
// The enemy's reds (its body and its darker limbs, lit or in shade), and nothing of the grey
// wall or the stone floor.
bool enemyRed(glm::ivec3 p) { return p.r > 60 && p.r > 2 * p.g && p.r > 2 * p.b; }

struct Silhouette {
  int pixels = 0;
  int left = 0, right = 0, top = 0, bottom = 0;  // px, inclusive
  float legSpread = 0.0f;                        // the width of the lowest quarter over the height
};

Silhouette silhouetteOf(const engine::Image& image) {
  Silhouette s;
  s.left = image.width, s.top = image.height, s.right = -1, s.bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (enemyRed(apptest::pixel(image, x, y))) {
        ++s.pixels;
        s.left = std::min(s.left, x), s.right = std::max(s.right, x);
        s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
      }
  if (s.pixels == 0) return s;
  const int height = s.bottom - s.top + 1;
  int legLeft = image.width, legRight = -1;
  for (int y = s.bottom - height / 4; y <= s.bottom; ++y)
    for (int x = s.left; x <= s.right; ++x)
      if (enemyRed(apptest::pixel(image, x, y))) {
        legLeft = std::min(legLeft, x);
        legRight = std::max(legRight, x);
      }
  s.legSpread = static_cast<float>(legRight - legLeft + 1) / static_cast<float>(height);
  return s;
}

TEST(WalkingEnemyWindow, ItsLegsChangeTheirPoseAsItWalksAcrossTheView) {
  const apptest::Scratch scratch;
  const fs::path assets = apptest::assetsWithScene(
      scratch, fs::path(TARNQUIL_FIXTURES) / "app" / "walking" / "walking.json");
  const auto [shots, files] = apptest::screenshotSeries(scratch, kShots, kFirstShot, kShotEvery);
  const std::string script = R"(
    "$0" --assets "$1" --scene walking --seed 1 --windowed )" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             " --seconds " +
                             std::to_string(kFirstShot + kShots * kShotEvery + 0.5) + shots + "\n";
  const apptest::Outcome game = apptest::runOnOwnDisplay(
      233, 1280, 720, script, {TARNQUIL_GAME_PATH, assets.string()}, apptest::scratchHome(scratch));
  ASSERT_EQ(game.status, 0) << game.out << game.err;
  EXPECT_EQ(game.err.find("[error]"), std::string::npos) << game.err;
  EXPECT_EQ(game.err.find("animator on"), std::string::npos) << game.err;

  std::vector<Silhouette> seen;
  for (const fs::path& file : files) {
    const engine::Image image = apptest::readScreenshot(file);
    ASSERT_EQ(image.width, kWidth);
    const Silhouette s = silhouetteOf(image);
    // At 14 m the 2 m enemy stands about 65 px tall.
    ASSERT_GT(s.bottom - s.top, 40) << file << ": no enemy in view";
    ASSERT_LT(s.bottom - s.top, 120) << file;
    seen.push_back(s);
  }
  EXPECT_GT(seen.back().left - seen.front().left, 40) << "it walked across the view";
  // Between two shots a moment apart the view of a body that only slides along hardly changes
  // (a pixel of rounding; the angle it is seen from turns by a few degrees), while a stride
  // takes about half a second.
  float change = 0.0f;
  std::string spreads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    spreads += " " + std::to_string(seen[i].legSpread);
    if (i > 0) change = std::max(change, std::abs(seen[i].legSpread - seen[i - 1].legSpread));
  }
  EXPECT_GT(change, 0.1f) << "leg spread, shot by shot:" << spreads;
}

}  // namespace
