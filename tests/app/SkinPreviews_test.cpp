// The skin buttons' previews the build makes: the game's capture scene photographs the rifle in
// each of the 100 skin materials, and the pictures stand in the generated streaming folder, one
// per material, each its own. A build that had no display keeps the stand-ins and says so in its
// stamp; the test then has nothing to check.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGenerated = TARNQUIL_GENERATED_ASSETS;

TEST(SkinPreviews, TheBuildPhotographedTheRifleInEachSkinOnePictureApiece) {
  std::ifstream stamp(kGenerated / ".captured");
  std::string how;
  stamp >> how;
  if (how == "stand-ins") GTEST_SKIP() << "the build could not photograph the skins (no display)";
  ASSERT_EQ(how, "photographs") << "the build's capture step has not run";

  std::set<std::vector<std::uint8_t>> seen;
  for (int skin = 0; skin < 100; ++skin) {
    const fs::path file = kGenerated / "streaming" / ("gunskin" + std::to_string(skin) + ".png");
    const engine::Image shot = apptest::readScreenshot(file);
    ASSERT_EQ(shot.width, 340) << file;
    ASSERT_EQ(shot.height, 280) << file;
    // The backdrop in the corners, the rifle across the middle.
    const glm::ivec3 backdrop = apptest::pixel(shot, 2, 2);
    EXPECT_EQ(apptest::pixel(shot, 337, 277), backdrop) << file;
    const int rifle =
        apptest::count(shot, 60, 80, 220, 120, [&](glm::ivec3 p) { return p != backdrop; });
    EXPECT_GT(rifle, 3000) << file;
    seen.insert(shot.rgba);
  }
  EXPECT_EQ(seen.size(), 100u) << "two skins gave the same picture";
}

}  // namespace
