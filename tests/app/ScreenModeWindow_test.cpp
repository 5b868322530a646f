// The menu's screen settings in the game's own window, under a window manager (full screen is the
// window manager's to grant): choosing a resolution in the dropdown resizes the window and
// keeps it a window; the full-screen toggle makes it full screen and, turned off again, gives
// back a window of the chosen size.
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"

namespace {

// What xwininfo and xprop said about the game's window at one step.
struct WindowState {
  std::string text;
  bool size(int width, int height) const {
    return text.find("Width: " + std::to_string(width) + "\n") != std::string::npos &&
           text.find("Height: " + std::to_string(height) + "\n") != std::string::npos;
  }
  bool fullScreen() const { return text.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos; }
};

// Window pixels of a point in the menu's canvas units (1280 × 720 from the bottom-left), for a
// window `height` pixels high, where a canvas unit is `scale` pixels.
std::string at(float x, float y, float scale, int height) {
  return std::to_string(static_cast<int>(x * scale)) + " " +
         std::to_string(height - static_cast<int>(y * scale));
}

TEST(ScreenModeWindow, ResolutionKeepsTheWindowAndFullScreenKeepsTheResolution) {
  const apptest::Scratch scratch;
  // At 640 × 360 a canvas unit is half a pixel; once the window is 1280 × 720, one pixel.
  const std::string settings = at(240, 254, 0.5f, 360);
  const std::string dropdown = at(375, 352, 0.5f, 360);
  // The list: the window's own size first (the display does not offer it), then Xvfb's one
  // mode, its screen's, each row as tall as the caption and the first right below it.
  const std::string screenSize = at(375, 352 - 2 * 50, 0.5f, 360);
  const std::string fullScreen = at(325, 292, 1.0f, 720);
  const std::string script = R"(
    openbox >/dev/null 2>&1 &
    sleep 1
    "$0" --windowed 640x360 --seconds 16 --screenshot-at "3:$1/menu.png" &
    game=$!
    wait_for "$1/menu.png"
    win=$(xdotool search --sync --pid $game --name '^Tarnquil$' | head -1)
    state() { sleep 1.5; { xwininfo -id $win; xprop -id $win _NET_WM_STATE; } > "$1/$2.txt"; }
    state "$1" start
    xdotool windowfocus --sync $win mousemove --window $win )" +
                             settings + R"( sleep 0.3 click 1 sleep 0.5 \
      mousemove --window $win )" +
                             dropdown +
                             R"( sleep 0.3 click 1 sleep 0.5 \
      mousemove --window $win )" +
                             screenSize +
                             R"( sleep 0.3 click 1
    state "$1" resolution
    xdotool mousemove --window $win )" +
                             fullScreen + R"( sleep 0.3 click 1
    state "$1" fullscreen
    xdotool mousemove --window $win )" +
                             fullScreen + R"( sleep 0.3 click 1
    state "$1" windowed
    wait $game
  )";
  const apptest::Outcome run = apptest::runOnOwnDisplay(
      213, 1280, 720, script, {TARNQUIL_GAME_PATH, scratch.path().string()},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;

  const auto state = [&](const std::string& step) {
    return WindowState{apptest::readText(scratch / (step + ".txt"))};
  };
  EXPECT_TRUE(state("start").size(640, 360)) << state("start").text;
  EXPECT_FALSE(state("start").fullScreen());
  EXPECT_TRUE(state("resolution").size(1280, 720)) << state("resolution").text;
  EXPECT_FALSE(state("resolution").fullScreen()) << state("resolution").text;
  EXPECT_TRUE(state("fullscreen").fullScreen()) << state("fullscreen").text;
  EXPECT_TRUE(state("fullscreen").size(1280, 720)) << state("fullscreen").text;
  EXPECT_FALSE(state("windowed").fullScreen()) << state("windowed").text;
  EXPECT_TRUE(state("windowed").size(1280, 720)) << state("windowed").text;
}

}  // namespace
