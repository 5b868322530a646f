// The first level in the game's own window under X: a screenshot a few seconds in shows the
// floor and the level around it, the HUD and the crosshair; then W is held down through
// xdotool, as a player would, and a later screenshot shows that the view has moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "Screenshot.h"
#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace {

using apptest::Outcome;
using apptest::Scratch;
using apptest::count;
using apptest::pixel;

constexpr int kWidth = 640, kHeight = 360;

bool bright(glm::ivec3 p) { return std::max({p.r, p.g, p.b}) > 200; }
bool dark(glm::ivec3 p) { return std::max({p.r, p.g, p.b}) < 60; }

TEST(FirstLevelWindow, ShowsTheLevelAndWalksWhenWIsHeld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const auto early = scratch / "early.png";
  const auto late = scratch / "late.png";
  apptest::Started play(
      TARNQUIL_GAME_PATH,
      {"--windowed", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seconds", "10",
       "--screenshot-at", "3:" + early.string(), "--screenshot", late.string()},
      apptest::scratchHome(scratch));
  // Once the first picture is taken (3 s into the run, however long the start took): focus the
  // game's window, found by its process so that other windows on the display do not matter, and
  // walk forward for a moment.
  for (int waited = 0; waited < 300 && !std::filesystem::exists(early); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Outcome keys = apptest::runProgram(
      "xdotool", {"search", "--sync", "--all", "--onlyvisible", "--pid", std::to_string(play.pid()),
                  "--name", "^Tarnquil$", "windowfocus", "--sync", "keydown", "w", "sleep", "0.8",
                  "keyup", "w"});
  const Outcome game = play.wait();
  ASSERT_EQ(keys.status, 0) << keys.err;
  ASSERT_EQ(game.status, 0) << game.err;
  EXPECT_EQ(game.err.find("[error]"), std::string::npos) << game.err;

  const engine::Image first = apptest::readScreenshot(early);
  ASSERT_EQ(first.width, kWidth);
  ASSERT_EQ(first.height, kHeight);
  // The light stone floor fills the bottom of the view, the sky the top, and between them the
  // level stands: walls, buildings, trees and cover darker than the sky.
  const glm::ivec3 ground = pixel(first, kWidth / 2, kHeight - 30);
  EXPECT_GT(ground.r, 150) << ground.r << "," << ground.g << "," << ground.b;
  EXPECT_LT(ground.b, ground.r);
  EXPECT_GT(count(first, 120, 10, 360, 20, bright), 360 * 20 * 9 / 10);  // the sky between
  EXPECT_GT(count(first, 0, kHeight / 2 - 20, kWidth, 24,                // the HUD's corners
                  [](glm::ivec3 p) { return p.r + p.g + p.b < 600; }),
            kWidth * 24 / 5);
  // The HUD: its dark panel in the top-left corner with the health, money and kill numbers
  // in it. "100" has three digits and the money's "0" one, so it has about three times the ink.
  const int health = count(first, 33, 9, 70, 20, bright);
  const int money = count(first, 33, 29, 70, 20, bright);
  const int kills = count(first, 50, 49, 50, 17, bright);
  EXPECT_GT(count(first, 8, 8, 100, 60, [](glm::ivec3 p) { return std::max({p.r, p.g, p.b}) < 120; }),
            100 * 60 / 2);
  EXPECT_GT(money, 10);
  EXPECT_GT(kills, 10);
  EXPECT_GT(health, 2 * money);
  // The crosshair: its dark outline at the middle of the view, which nothing else there has.
  EXPECT_GT(count(first, kWidth / 2 - 12, kHeight / 2 - 12, 25, 25, dark), 8);
  EXPECT_EQ(count(first, kWidth / 2 + 40, kHeight / 2 - 12, 25, 25, dark), 0);

  // After walking the view has moved: a good part of the picture has changed.
  const engine::Image second = apptest::readScreenshot(late);
  ASSERT_EQ(second.width, kWidth);
  int differing = 0;
  for (int y = kHeight / 2; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const glm::ivec3 a = pixel(first, x, y), b = pixel(second, x, y);
      differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60 ? 1 : 0;
    }
  EXPECT_GT(differing, kWidth * kHeight / 2 / 10);
}

}  // namespace
