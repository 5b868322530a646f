// The first level in the game's own window, on an X display of the test's own: a screenshot a
// few seconds in shows the floor and the level around it, the HUD and the crosshair; then W is
// held down through xdotool, as a player would, and a later screenshot shows that the view has
// moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

using apptest::count;
using apptest::Outcome;
using apptest::pixel;
using apptest::Scratch;

constexpr int kWidth = 640, kHeight = 360;

bool bright(glm::ivec3 p) { return std::max({p.r, p.g, p.b}) > 200; }

TEST(FirstLevelWindow, ShowsTheLevelAndWalksWhenWIsHeld) {
  const Scratch scratch;
  const auto early = scratch / "early.png";
  const auto late = scratch / "late.png";
  // Once the first picture is taken (3 s into the run, however long the start took): focus the
  // game's window and walk forward for a moment. The display is the test's own: a window that
  // another test opens on a shared one would take the keyboard.
  const std::string script = R"(
    "$0" --scene 1 --windowed )" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             R"( --seconds 10 --screenshot-at "3:$1" --screenshot "$2" &
    game=$!
    wait_for "$1"
    xdotool search --sync --pid $game --name '^Tarnquil$' windowfocus --sync \
      keydown w sleep 0.8 keyup w
    wait $game
  )";
  const Outcome game = apptest::runOnOwnDisplay(183, 1280, 720, script,
                                                {TARNQUIL_GAME_PATH, early.string(), late.string()},
                                                apptest::scratchHome(scratch));
  ASSERT_EQ(game.status, 0) << game.out << game.err;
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
  EXPECT_GT(count(first, 8, 8, 100, 60,
                  [](glm::ivec3 p) {
                    return std::max({p.r, p.g, p.b}) < 120;
                  }),
            100 * 60 / 2);
  EXPECT_GT(money, 10);
  EXPECT_GT(kills, 10);
  EXPECT_GT(health, 2 * money);
  // The drawn crosshair at its first measures: a 32 × 32 picture in the middle of the view
  // whose upper and right arms (5 × 10 pixels, 6 from its middle) are pure white.
  const auto white = [](glm::ivec3 p) { return std::min({p.r, p.g, p.b}) >= 250; };
  EXPECT_EQ(count(first, kWidth / 2 - 3, kHeight / 2 - 16, 5, 10, white), 50);
  EXPECT_EQ(count(first, kWidth / 2 + 6, kHeight / 2 - 2, 10, 5, white), 50);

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
