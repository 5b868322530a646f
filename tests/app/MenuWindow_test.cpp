// The main menu in the game's own window, worked with real X pointer and key events on a
// display of the test's own: past the splash, open the settings, drag the crosshair-gap slider,
// go back, play (a key skips the cutscene), and hold Tab in the level. Screenshots between the
// steps show the settings page, the preview's wider crosshair, the level's crosshair drawn at the
// new gap (looking down at the plaza's stone, so that no white sky hides where the arms are not)
// and the mission list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

using apptest::count;

constexpr int kWidth = 960, kHeight = 540;  // the window; the menu's canvas is at 0.75 here

// Window pixels (from the top-left) of a point given in the menu's canvas units (from the
// bottom-left of its 1280 × 720 canvas).
std::string at(float canvasX, float canvasY) {
  const int x = static_cast<int>(canvasX * 0.75f + 0.5f);
  const int y = kHeight - static_cast<int>(canvasY * 0.75f + 0.5f);
  return std::to_string(x) + " " + std::to_string(y);
}

bool white(glm::ivec3 p) { return std::min({p.r, p.g, p.b}) >= 250; }
// The settings panel's colour (247, 242, 237), which neither the white sky nor the level has.
bool cream(glm::ivec3 p) {
  return p.r >= 241 && p.r <= 252 && p.b >= 230 && p.b <= 243 && p.r - p.b >= 5 && p.r - p.b <= 15;
}

// Every pixel of the rectangle (window pixels from the top-left, inclusive) passes `test`.
template <class Test>
bool all(const engine::Image& shot, int x0, int y0, int x1, int y1, Test test) {
  return count(shot, x0, y0, x1 - x0 + 1, y1 - y0 + 1, test) == (x1 - x0 + 1) * (y1 - y0 + 1);
}

TEST(MenuWindow, SettingsSliderPlayAndTheMissionList) {
  const apptest::Scratch scratch;
  // Canvas points: SETTINGS, the gap slider at 16 of 0..20, BACK, PLAY.
  const std::string settings = at(240, 254), gap16 = at(705 + 400 * 16 / 20.0f, 525),
                    back = at(640, 95), play = at(240, 460);
  const std::string script =
      R"(
    "$0" --windowed )" +
      std::to_string(kWidth) + "x" + std::to_string(kHeight) +
      R"( --seconds 24 \
      --screenshot-at "6:$1/menu.png" --screenshot-at "9:$1/settings.png" \
      --screenshot-at "12:$1/moved.png" --screenshot-at "18:$1/level.png" \
      --screenshot-at "21:$1/tab.png" &
    game=$!
    wait_for "$1/menu.png"
    win=$(xdotool search --sync --pid $game --name '^Tarnquil$' | head -1)
    xdotool windowfocus --sync $win mousemove --window $win )" +
      settings + R"( sleep 0.3 click 1
    wait_for "$1/settings.png"
    xdotool mousemove --window $win )" +
      gap16 + R"( sleep 0.3 click 1
    wait_for "$1/moved.png"
    xdotool mousemove --window $win )" +
      back + R"( sleep 0.3 click 1 sleep 0.5 mousemove --window $win )" + play +
      R"( sleep 0.3 click 1 sleep 0.5 key F9 sleep 2.5 mousemove_relative --sync -- 0 250
    wait_for "$1/level.png"
    xdotool keydown Tab
    wait_for "$1/tab.png"
    xdotool keyup Tab
    wait $game
  )";
  const apptest::Outcome run = apptest::runOnOwnDisplay(
      203, 1280, 720, script, {TARNQUIL_GAME_PATH, scratch.path().string()},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;

  // The main page has no settings panel; SETTINGS opened it: cream between its two columns.
  const engine::Image menu = apptest::readScreenshot(scratch / "menu.png");
  const engine::Image page = apptest::readScreenshot(scratch / "settings.png");
  ASSERT_EQ(page.width, kWidth);
  const int panelArea = 60 * 230;
  EXPECT_LT(count(menu, 450, 110, 60, 230, cream), panelArea / 10);
  EXPECT_GT(count(page, 450, 110, 60, 230, cream), panelArea * 9 / 10);

  // The preview (centred in its box at canvas 905, 270) draws the arms 6 canvas units from the
  // middle at first; at gap 16 the upper arm begins 16 above it, where there was nothing.
  const engine::Image moved = apptest::readScreenshot(scratch / "moved.png");
  const int px = 679, py = kHeight - 203;  // the preview's middle in window pixels
  const auto upperArmBeyondTwelve = [&](const engine::Image& shot) {
    return count(shot, px - 3, py - 19, 7, 6, white);  // 13..18 canvas units … 0.75 each
  };
  EXPECT_EQ(upperArmBeyondTwelve(page), 0);
  EXPECT_GT(upperArmBeyondTwelve(moved), 10);

  // In the level the crosshair is drawn pixel for pixel at gap 16: a 52 × 52 picture whose
  // arms (5 wide, 10 long) begin 16 pixels from the middle of the window; where the arms of
  // the first gap were there is only the level.
  const engine::Image level = apptest::readScreenshot(scratch / "level.png");
  ASSERT_EQ(level.width, kWidth);
  const int cx = kWidth / 2, top = kHeight / 2;  // texture (26, 26) is window (480, 269)
  EXPECT_TRUE(all(level, cx - 3, top - 26, cx + 1, top - 17, white)) << "upper arm";
  EXPECT_TRUE(all(level, cx + 16, top - 2, cx + 25, top + 2, white)) << "right arm";
  EXPECT_TRUE(all(level, cx - 3, top + 16, cx + 1, top + 25, white)) << "lower arm";
  EXPECT_TRUE(all(level, cx - 26, top - 2, cx - 17, top + 2, white)) << "left arm";
  EXPECT_FALSE(all(level, cx - 3, top - 15, cx + 1, top - 7, white)) << "the old upper arm";

  // Holding Tab shows the mission list: lines of pure red (open missions) appear.
  const engine::Image tab = apptest::readScreenshot(scratch / "tab.png");
  const auto red = [](glm::ivec3 p) { return p.r >= 245 && p.g <= 25 && p.b <= 25; };
  const int before = count(level, 0, 0, kWidth, kHeight, red);
  const int listed = count(tab, 0, 0, kWidth, kHeight, red);
  EXPECT_GT(listed, before + 300) << before << " → " << listed;

  // The gap reached the store as the slider moved.
  const engine::SettingsStore store(scratch / "data" / "tarnquil" / "settings.db");
  EXPECT_EQ(store.readInt("qvtarnquilcrosshairgap", -1), 16);
}

}  // namespace
