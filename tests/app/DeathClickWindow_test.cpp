// A click at the moment of death in the game's own window, on an X display of the test's own
// (so that no other window can take the pointer or the keys). While the view owns the cursor
// the mouse moves a little, so the hidden pointer comes to rest where the death screen's LEAVE
// button will be (with the look speed at 0 the view stays put); then the player walks into a
// block of enemy bullets and dies. The first click must press nothing, because the freed pointer
// starts at the middle of the screen; once the player moves the pointer onto LEAVE, a click
// there leaves for the title screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr int kWidth = 640, kHeight = 360;  // the window, centred on the screen
// LEAVE on the death screen: 130 right and 70 below the middle at 1280 × 720, here at half that.
constexpr int kLeaveX = (kScreenWidth - kWidth) / 2 + kWidth / 2 + 65;
constexpr int kLeaveY = (kScreenHeight - kHeight) / 2 + kHeight / 2 + 35;

// The death screen darkens the edges of the view; the title screen's are sky and grass.
bool deathScreen(const engine::Image& shot) {
  const int dark = apptest::count(shot, 0, 0, 60, 60, [](glm::ivec3 p) {
    return std::max({p.r, p.g, p.b}) < 90;
  });
  return dark > 60 * 60 * 8 / 10;
}

TEST(DeathClickWindow, AClickAtDeathPressesNoButton) {
  const apptest::Scratch scratch;
  // The game's content with one scene added: the player a step from a block of enemy bullets.
  const fs::path assets = scratch / "assets";
  fs::create_directories(assets / "scenes");
  // No generated/ of its own: the build's is searched after it.
  for (const char* folder : {"templates", "streaming"})
    fs::create_directory_symlink(fs::path(TARNQUIL_SOURCE_ASSETS) / folder, assets / folder);
  fs::create_symlink(fs::path(TARNQUIL_SOURCE_ASSETS) / "scenes" / "0.json",
                     assets / "scenes" / "0.json");
  fs::create_symlink(fs::path(TARNQUIL_FIXTURES) / "app" / "death" / "death.json",
                     assets / "scenes" / "death.json");

  {
    engine::SettingsStore store(scratch / "data" / "tarnquil" / "settings.db");
    store.writeFloat("qvtarnquilmousesensitivity", 0.0f);
  }
  const std::string leave = std::to_string(kLeaveX) + " " + std::to_string(kLeaveY);
  const std::string script = R"(
    "$0" --assets "$1" --scene death --windowed )" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             R"( --seconds 9 \
      --screenshot-at "2:$2/alive.png" --screenshot-at "5:$2/dead.png" \
      --screenshot-at "7:$2/clicked.png" --screenshot "$2/left.png" &
    game=$!
    wait_for "$2/alive.png"
    xdotool search --sync --pid $game --name '^Tarnquil$' windowfocus --sync \
      mousemove_relative --sync -- 65 35 sleep 0.3 keydown w sleep 1.5 keyup w
    wait_for "$2/dead.png"
    xdotool click 1
    wait_for "$2/clicked.png"
    xdotool mousemove )" + leave +
                             R"( sleep 0.3 click 1
    wait $game
  )";
  const apptest::Outcome run =
      apptest::runOnOwnDisplay(173, kScreenWidth, kScreenHeight, script,
                               {TARNQUIL_GAME_PATH, assets.string(), scratch.path().string()},
                               apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  EXPECT_FALSE(deathScreen(apptest::readScreenshot(scratch / "alive.png")));
  EXPECT_TRUE(deathScreen(apptest::readScreenshot(scratch / "dead.png")));
  EXPECT_TRUE(deathScreen(apptest::readScreenshot(scratch / "clicked.png")))
      << "the click at death pressed a button";
  EXPECT_FALSE(deathScreen(apptest::readScreenshot(scratch / "left.png")))
      << "a click on LEAVE did not leave";
}

}  // namespace
