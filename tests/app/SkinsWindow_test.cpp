// The skins screen in the game's own window at rank 5, worked with real X pointer events: the
// strip with its photographed previews, a click on the rifle and then on skin 1 (open from rank
// 2), back to the menu, PLAY, and the first level's rifle, lying ahead of the player, wears the
// skin: dark grey (skin 0) becomes blue stripes. Screenshots between the steps show each.
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

using apptest::count;

// 1280 × 720: the screens' canvases are drawn at scale 1, so window pixels are canvas units.
constexpr int kWidth = 1280, kHeight = 720;

// Skin 1's blue stripes, in whatever light: blue well above red and above green. Neither skin 0's
// dark grey, the cream floor nor the previews' grey-blue backdrop passes.
bool blue(glm::ivec3 p) { return p.b > p.r + 30 && p.b > p.g + 10; }

TEST(SkinsWindow, AClickedSkinIsWornByTheRifleInTheLevel) {
  const apptest::Scratch scratch;
  {
    engine::SettingsStore store(scratch / "data" / "tarnquil" / "settings.db");
    store.writeInt("RANK", 5);
  }
  // Window points: RIFLE (its button's middle), skin 1's button (the strip's first copy), BACK,
  // and the menu's PLAY.
  const std::string rifle = "540 50", skin1 = "364 572", back = "104 50", play = "240 260";
  const std::string script = R"(
    "$0" --scene skins --windowed 1280x720 --seconds 17 \
      --screenshot-at "3:$1/skins.png" --screenshot-at "6:$1/chosen.png" \
      --screenshot-at "15:$1/level.png" &
    game=$!
    wait_for "$1/skins.png"
    win=$(xdotool search --sync --pid $game --name '^Tarnquil$' | head -1)
    xdotool windowfocus --sync $win mousemove --window $win )" +
                             rifle + R"( sleep 0.3 click 1 sleep 0.5 mousemove --window $win )" +
                             skin1 + R"( sleep 0.3 click 1
    wait_for "$1/chosen.png"
    xdotool mousemove --window $win )" +
                             back + R"( sleep 0.3 click 1 sleep 1.5 mousemove --window $win )" +
                             play + R"( sleep 0.3 click 1 sleep 2.5 key x
    wait $game
  )";
  const apptest::Outcome run = apptest::runOnOwnDisplay(
      253, kWidth, kHeight, script, {TARNQUIL_GAME_PATH, scratch.path().string()},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;

  // The choice reached the store under the rifle's number.
  const engine::SettingsStore store(scratch / "data" / "tarnquil" / "settings.db");
  EXPECT_EQ(store.readInt("gunskin1", -1), 1);

  // The strip: skin 1's preview (in the button rank 5 opens) shows blue, skin 0's none.
  const engine::Image skins = apptest::readScreenshot(scratch / "skins.png");
  ASSERT_EQ(skins.width, kWidth);
  EXPECT_GT(count(skins, 279, 486, 170, 140, blue), 300);
  EXPECT_EQ(count(skins, 54, 486, 170, 140, blue), 0);

  // The level: the rifle lies on the plaza, in the lower middle of the view, blue.
  const engine::Image level = apptest::readScreenshot(scratch / "level.png");
  ASSERT_EQ(level.width, kWidth);
  EXPECT_GT(count(level, 520, 560, 240, 110, blue), 400);
  EXPECT_EQ(count(level, 520, 440, 240, 110, blue), 0) << "the floor beyond it is not blue";
}

}  // namespace
