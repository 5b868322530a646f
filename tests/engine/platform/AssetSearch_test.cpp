// Asset paths to files: generated/ comes from the build's folder unless the assets folder has a
// generated/ of its own; nothing else ever leaves the assets folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/Paths.h"

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* asset;
  bool ownGenerated;     // the assets folder holds generated/
  const char* expected;  // "A/..." under the assets folder, "G/..." under the generated one
};

TEST(AssetSearch, GeneratedPathsGoToTheGeneratedFolderUnlessTheAssetsHoldTheirOwn) {
  const Case cases[] = {
      {"generated/pictures/floor.png", false, "G/pictures/floor.png"},
      {"generated/sounds/bell.wav", true, "A/generated/sounds/bell.wav"},
      {"pictures/floor.png", false, "A/pictures/floor.png"},
      {"pictures/generated/floor.png", false, "A/pictures/generated/floor.png"},
      {"generatedx/floor.png", false, "A/generatedx/floor.png"},
      {"fonts/DejaVuSans.ttf", true, "A/fonts/DejaVuSans.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    testsupport::TempFolder folder("asset-search");
    const fs::path assets = folder.path() / "assets", generated = folder.path() / "build-gen";
    fs::create_directories(assets / "scenes");
    if (c.ownGenerated) fs::create_directories(assets / "generated");
    const engine::paths::AssetSearch search(assets, generated);
    const std::string expected = c.expected;
    const fs::path want = (expected[0] == 'A' ? assets : generated) / expected.substr(2);
    EXPECT_EQ(search.find(c.asset), want);
  }
}

// The programs' own search: the build's generated folder, never one in the source tree.
TEST(AssetSearch, TheDefaultFindsTheBuildsGeneratedContent) {
  const engine::paths::AssetSearch& search = engine::paths::defaultAssetSearch();
  EXPECT_EQ(search.assetsFolder(), fs::path(TARNQUIL_SOURCE_ASSETS));
  EXPECT_EQ(search.find("generated/pictures/floor.png"),
            fs::path(TARNQUIL_GENERATED_ASSETS) / "pictures" / "floor.png");
}

}  // namespace
