// The skin capture tool in the game's window: a box photographed in each of three materials
// gives one picture per material, in order, each showing its own material and no other; with no
// materials nothing is written and the run goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;

const std::string kAssets = (fs::path(TARNQUIL_FIXTURES) / "app" / "capture").string();

TEST(CaptureWindow, OnePicturePerMaterialEachShowingItsOwn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const apptest::Scratch scratch;
  const apptest::Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--assets", kAssets, "--scene", "capture", "--windowed", "160x120", "--seconds", "2"},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path folder = scratch / "data" / "tarnquil" / "screenshots";
  const glm::ivec3 colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    const fs::path file = folder / ("gunskin" + std::to_string(i) + ".png");
    ASSERT_TRUE(fs::exists(file)) << file << "\n" << run.err;
    const engine::Image shot = apptest::readScreenshot(file);
    ASSERT_EQ(shot.width, 160);
    EXPECT_EQ(apptest::pixel(shot, 80, 60), colours[i]) << file;  // the box, unlit
    EXPECT_EQ(apptest::pixel(shot, 2, 2), glm::ivec3(0, 0, 0)) << file;
  }
  EXPECT_FALSE(fs::exists(folder / "gunskin3.png"));
}

TEST(CaptureWindow, NoMaterialsWriteNothing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const apptest::Scratch scratch;
  const apptest::Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--assets", kAssets, "--scene", "capture-empty", "--windowed", "160x120", "--seconds", "1"},
      apptest::scratchHome(scratch));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(scratch / "data" / "tarnquil" / "screenshots" / "gunskin0.png"));
}

}  // namespace
