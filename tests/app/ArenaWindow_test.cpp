// The arena in the game's own window, on an X display of the test's own: two runs with seeds
// that start the arena in different layouts (1: the corridors, 2: the pillars; the headless
// runner shows which with the same seeds) each take a screenshot a few seconds in. The view
// from the centre is the same in both but for the layout: the floor, the armoury and the HUD
// match, and the pictures differ where the corridors' lane walls or the pillars stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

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

bool differs(glm::ivec3 a, glm::ivec3 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// Pixels of the rectangle that differ between the two pictures.
int differing(const engine::Image& a, const engine::Image& b, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += differs(pixel(a, x, y), pixel(b, x, y)) ? 1 : 0;
  return n;
}

TEST(ArenaWindow, TwoSeedsShowTwoLayoutsAroundTheSameCentre) {
  const Scratch scratch;
  // Which layout each seed starts in, as the headless runner sees it.
  for (const auto& [seed, layout] : {std::pair{"1", "Corridors"}, std::pair{"2", "Pillars"}}) {
    const std::string dump = (scratch / (std::string("seed") + seed + ".json")).string();
    const Outcome run = apptest::runBinary({"--scene", "arena", "--assets", TARNQUIL_SOURCE_ASSETS,
                                            "--frames", "1", "--seed", seed, "--dump", dump});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(apptest::object(apptest::readJson(dump), layout).at("active").get<bool>())
        << "seed " << seed;
  }

  const auto corridors = scratch / "corridors.png";
  const auto pillars = scratch / "pillars.png";
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string script = R"(
    "$0" --scene arena --windowed )" +
                             size +
                             R"( --seed 1 --seconds 5 --screenshot-at "3:$1" || exit $?
    "$0" --scene arena --windowed )" +
                             size +
                             R"( --seed 2 --seconds 5 --screenshot-at "3:$2"
  )";
  const Outcome game = apptest::runOnOwnDisplay(
      223, 1280, 720, script, {TARNQUIL_GAME_PATH, corridors.string(), pillars.string()},
      apptest::scratchHome(scratch));
  ASSERT_EQ(game.status, 0) << game.out << game.err;
  EXPECT_EQ(game.err.find("[error]"), std::string::npos) << game.err;

  const engine::Image a = apptest::readScreenshot(corridors);
  const engine::Image b = apptest::readScreenshot(pillars);
  ASSERT_EQ(a.width, kWidth);
  ASSERT_EQ(b.width, kWidth);
  ASSERT_EQ(a.height, kHeight);
  ASSERT_EQ(b.height, kHeight);

  // Either side of the view at wall height: the corridors' lane walls run along it, while
  // between the pillars the view reaches the bright floor and sky far off.
  const int band = 60 * 90;
  EXPECT_GT(differing(a, b, 75, 140, 60, 90), band / 2);
  EXPECT_GT(differing(a, b, 505, 140, 60, 90), band / 2);
  // The floor at the player's feet and the kill goal over the sky are the same in both.
  EXPECT_LT(differing(a, b, 0, 290, kWidth, 70), kWidth * 70 / 50);
  EXPECT_LT(differing(a, b, 230, 6, 180, 22), 180 * 22 / 50);
  const auto goalInk = [](glm::ivec3 p) { return p.r > 200 && p.g > 160 && p.b < 140; };
  EXPECT_GT(count(a, 230, 6, 180, 22, goalInk), 200) << "\"Next arena at 15 kills\"";
  // The stands of the armoury stand in the same place in both: their wooden counters.
  const auto wood = [](glm::ivec3 p) { return p.r > p.b + 40 && p.r < 220; };
  for (const engine::Image* picture : {&a, &b}) {
    EXPECT_GT(count(*picture, 170, 215, 55, 40, wood), 55 * 40 / 2);
    EXPECT_GT(count(*picture, 410, 215, 55, 40, wood), 55 * 40 / 2);
  }
}

}  // namespace
