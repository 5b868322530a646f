// The tarnquil binary: it needs a display, and with one it opens its window and draws the scene
// (a screenshot of a short run shows it).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/replay/Recording.h"

#include "AppTestSupport.h"

namespace {

using apptest::Outcome;
using apptest::Scratch;

const std::string kRenderAssets = (std::filesystem::path(TARNQUIL_FIXTURES) / "render").string();

using apptest::scratchHome;

TEST(GameProgram, WithoutADisplaySaysSoInOneLine) {
  const Scratch scratch;
  std::vector<std::string> environment = scratchHome(scratch);
  environment.insert(environment.end(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  const Outcome run =
      apptest::runProgram(TARNQUIL_GAME_PATH, {"--windowed", "320x240"}, environment);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.errLines().size(), 1u) << run.err;
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
}

TEST(GameProgram, RefusesABadSceneOrOption) {
  const Scratch scratch;
  EXPECT_EQ(apptest::runProgram(TARNQUIL_GAME_PATH, {"--screenshot", "a.png"}).status, 2);
  // The scene is read once the window is open.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--assets", kRenderAssets, "--scene", "missing", "--windowed", "64x48", "--seconds", "0.5"},
      scratchHome(scratch));
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
}

TEST(GameProgram, DrawsTheSceneInItsWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const auto shot = scratch / "shot.png";
  const Outcome run =
      apptest::runProgram(TARNQUIL_GAME_PATH,
                          {"--assets", kRenderAssets, "--scene", "litbox", "--windowed", "160x120",
                           "--seconds", "2", "--screenshot", shot.string()},
                          scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(shot, std::ios::binary);
  ASSERT_TRUE(in) << "no screenshot; stderr: " << run.err;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::decodeImage(bytes, image, error)) << error;
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 120);
  auto brightness = [&](int x, int y) {
    const std::size_t i = (std::size_t(y) * image.width + x) * 4;
    return image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2];
  };
  // The box in the middle, lit from the left, on a black background.
  EXPECT_GT(brightness(65, 60), brightness(95, 60) + 150);
  EXPECT_GT(brightness(95, 60), 100);
  EXPECT_EQ(brightness(2, 60), 0);
  // It ran paced to 60 frames a second (until a scene sets another rate), not flat out.
  const std::string log = apptest::readText(scratch / "data" / "tarnquil" / "tarnquil.log");
  const std::size_t ran = log.find("tarnquil: ran ");
  ASSERT_NE(ran, std::string::npos) << log;
  const long frames = std::stol(log.substr(ran + 14));
  EXPECT_GT(frames, 1);
  EXPECT_LE(frames, 2.5 * 60);
}

// The player's data folder belongs to one game at a time: a second start opens no window and
// leaves the first's store alone.
TEST(GameProgram, ASecondStartOnTheSameDataFolderSaysSoAndExits1) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const std::vector<std::string> args = {"--assets",   kRenderAssets, "--scene",   "litbox",
                                         "--windowed", "64x48",       "--seconds", "30"};
  apptest::Started first(TARNQUIL_GAME_PATH, args, scratchHome(scratch));
  const auto store = scratch / "data" / "tarnquil" / "settings.db";
  // The game owns its store before it opens it.
  const bool opened = apptest::waitForFile(store);
  const Outcome second = apptest::runProgram(TARNQUIL_GAME_PATH, args, scratchHome(scratch));
  const int firstPid = first.pid();
  kill(firstPid, SIGTERM);
  first.wait();
  ASSERT_TRUE(opened);

  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.errLines(),
            std::vector<std::string>{"tarnquil: another game is running on " + store.string() +
                                     " (process " + std::to_string(firstPid) +
                                     "); one game at a time may own a data folder"});
}

// Every run of a level (a scene with a player) is recorded into the data folder's replays/, the
// oldest going once ten are kept, and runs again headless to the same end; a scene without a
// player is not recorded.
TEST(GameProgram, RecordsEachLevelRunAndKeepsTheLastTen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const auto replays = scratch / "data" / "tarnquil" / "replays";
  std::filesystem::create_directories(replays);
  for (int i = 0; i < 10; ++i)
    std::ofstream(replays / ("1000000000-00" + std::to_string(i) + ".tqreplay")) << "older run";
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(replays))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::string appAssets = (std::filesystem::path(TARNQUIL_FIXTURES) / "app").string();
  const Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--assets", appAssets, "--scene", "plain", "--windowed", "64x48", "--seconds", "1"},
      scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> kept = names();
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.front(), "1000000000-001.tqreplay");  // the oldest went
  std::string error;
  const std::optional<engine::replay::Recording> rec =
      engine::replay::Recording::read(replays / kept.back(), error);
  ASSERT_TRUE(rec) << error;
  EXPECT_EQ(rec->header.scene, "plain");
  EXPECT_GT(rec->frames.size(), 10u);
  EXPECT_TRUE(rec->endHash);
  // Run again headless, it reaches the state the window's run ended in.
  const Outcome again =
      apptest::runBinary({"--replay", (replays / kept.back()).string(), "--assets", appAssets});
  EXPECT_EQ(again.status, 0) << again.out << again.err;

  const Outcome menu = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--assets", kRenderAssets, "--scene", "litbox", "--windowed", "64x48", "--seconds", "0.5"},
      scratchHome(scratch));
  ASSERT_EQ(menu.status, 0) << menu.err;
  EXPECT_EQ(names(), kept);
}

}  // namespace
