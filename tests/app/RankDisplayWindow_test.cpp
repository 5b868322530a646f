// The rank display in the game's own window under X, with experience gathered: the fill of the
// experience bar lies inside the bar, as long as the share of the need the player has, and
// nothing of its colour covers the "RANK" caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

using apptest::count;

constexpr int kWidth = 1280, kHeight = 720;  // the display's reference size: one unit a pixel
// The bar as the rank display's template places it: 246 × 8, 24 in from the right edge and
// 58 down from the top.
constexpr int kBarLeft = kWidth - 24 - 246, kBarTop = 58, kBarWidth = 246, kBarHeight = 8;

bool orange(glm::ivec3 p) { return p.r > 200 && p.g > 130 && p.g < 210 && p.b < 90; }

TEST(RankDisplayWindow, TheExperienceFillStaysInsideItsBar) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const apptest::Scratch scratch;
  {
    engine::SettingsStore store(scratch / "data" / "tarnquil" / "settings.db");
    store.writeInt("RANK", 3);
    store.writeFloat("XP", 250.0f);  // of the 575 rank 3 needs
  }
  const auto shot = scratch / "shot.png";
  const apptest::Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--scene", "0", "--windowed", std::to_string(kWidth) + "x" + std::to_string(kHeight),
       "--seconds", "2", "--screenshot", shot.string()},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.err;
  const engine::Image image = apptest::readScreenshot(shot);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);

  const int filled = kBarWidth * 250 / 575;  // 106 pixels
  // The filled share of the bar is orange, the rest of it is not.
  EXPECT_GT(count(image, kBarLeft + 2, kBarTop + 1, filled - 4, kBarHeight - 2, orange),
            (filled - 4) * (kBarHeight - 2) * 9 / 10);
  EXPECT_EQ(
      count(image, kBarLeft + filled + 3, kBarTop, kBarWidth - filled - 3, kBarHeight, orange), 0);
  // Above the bar, left of the (orange) rank number, stands the caption; below it, the scene.
  const int numberLeft = kWidth - 24 - 120;
  EXPECT_EQ(count(image, kBarLeft - 60, 0, numberLeft - (kBarLeft - 60), kBarTop - 1, orange), 0);
  EXPECT_EQ(
      count(image, kBarLeft - 60, kBarTop + kBarHeight + 1, kWidth - (kBarLeft - 60), 60, orange),
      0);
}

}  // namespace
