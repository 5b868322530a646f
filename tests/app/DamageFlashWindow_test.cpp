// The damage flash in the game's own window, on an X display of the test's own: the game's player
// looks down +z at a medkit on a plinth while a guard 5 m to its right fires its pistol at it.
// Screenshots a little apart show the prompt under the crosshair naming what fire does to the
// medkit, then the hit as a red glow at the right edge of the screen only, gone again within a
// second.
#include <gtest/gtest.h>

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
constexpr int kShots = 30;
constexpr double kFirstShot = 0.4, kShotEvery = 0.12;  // s of the run

// The glow's red; the white sky, the pale floor and the grey plinth have none of it.
bool glowRed(glm::ivec3 p) { return p.r > 150 && p.g < 120 && p.b < 120; }
bool dark(glm::ivec3 p) { return p.r < 70 && p.g < 70 && p.b < 70; }

struct Edges {
  int left = 0, right = 0, top = 0, bottom = 0;  // red pixels along each edge
};

// The outer 12 pixels of each edge, clear of the HUD's panels (the stats top left, the controls
// card top right).
Edges edgesOf(const engine::Image& shot) {
  return {apptest::count(shot, 0, 320, 12, 200, glowRed),
          apptest::count(shot, kWidth - 12, 320, 12, 200, glowRed),
          apptest::count(shot, 200, 0, 200, 12, glowRed),
          apptest::count(shot, 200, kHeight - 12, 560, 12, glowRed)};
}

TEST(DamageFlashWindow, AShotFromTheRightGlowsAtTheRightEdgeAndFades) {
  const apptest::Scratch scratch;
  const fs::path assets = apptest::assetsWithScene(
      scratch, fs::path(TARNQUIL_FIXTURES) / "app" / "flash" / "flash.json");
  const auto [shots, files] = apptest::screenshotSeries(scratch, kShots, kFirstShot, kShotEvery);
  const std::string script = R"(
    "$0" --assets "$1" --scene flash --seed 1 --windowed )" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             " --seconds " +
                             std::to_string(kFirstShot + kShots * kShotEvery + 0.3) + shots + "\n";
  const apptest::Outcome game = apptest::runOnOwnDisplay(
      273, 1280, 720, script, {TARNQUIL_GAME_PATH, assets.string()}, apptest::scratchHome(scratch));
  ASSERT_EQ(game.status, 0) << game.out << game.err;
  EXPECT_EQ(game.err.find("[error]"), std::string::npos) << game.err;

  // "Fire: heal" in dark letters just under the crosshair, before anything hits.
  const engine::Image first = apptest::readScreenshot(files.front());
  ASSERT_EQ(first.width, kWidth);
  EXPECT_GT(apptest::count(first, 400, 295, 160, 30, dark), 100) << "no prompt under the crosshair";

  int hitShot = -1;
  for (int i = 0; i < kShots; ++i) {
    SCOPED_TRACE(files[i]);
    const Edges e = edgesOf(apptest::readScreenshot(files[i]));
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.top, 0);
    EXPECT_EQ(e.bottom, 0);
    if (hitShot < 0 && e.right > 1000) hitShot = i;
  }
  ASSERT_GE(hitShot, 0) << "no shot shows the glow at the right edge";
  // It fades in 0.6 s of real time; a loaded machine (the sanitizer build) may draw a frame less
  // often than the screenshots ask, so the test looks for its end in any later shot.
  int faded = -1;
  for (int i = hitShot + 1; i < kShots && faded < 0; ++i)
    if (edgesOf(apptest::readScreenshot(files[i])).right == 0) faded = i;
  ASSERT_GE(faded, 0) << "the glow never faded";
  // A glow that goes at once is gone in the next shot. How many shots it lasts beyond that
  // depends on when the loaded machine drew the shot that first shows it.
  EXPECT_GE(faded - hitShot, 2) << "the glow went at once";

  // The sky: blue overhead, lighter toward the horizon (down the open sky left of the plinth),
  // and once the hit has taken health, every channel but red a little lower: the health tint.
  int previousRed = -1;
  for (const int y : {2, 60, 120, 180, 240}) {
    const glm::ivec3 p = apptest::pixel(first, 320, y);
    EXPECT_GT(p.r, previousRed + 8) << "y " << y;
    EXPECT_GE(p.b, 245) << "y " << y;
    previousRed = p.r;
  }
  EXPECT_GT(apptest::pixel(first, 320, 2).b, apptest::pixel(first, 320, 2).r + 80);
  // Before the hit is the shot just before the glow: a loaded machine may draw its first frames
  // so late that the first shot already comes after the hit.
  ASSERT_GT(hitShot, 0) << "the glow is in the first shot: no shot before the hit";
  const glm::ivec3 before =
      apptest::pixel(apptest::readScreenshot(files[static_cast<std::size_t>(hitShot - 1)]), 320, 2);
  const glm::ivec3 after = apptest::pixel(apptest::readScreenshot(files.back()), 320, 2);
  EXPECT_NEAR(after.r, before.r, 1);
  EXPECT_LT(after.g, before.g);
  EXPECT_LT(after.b, before.b);
}

}  // namespace
