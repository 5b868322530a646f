// SpriteRenderer without a window: its fields from a scene, the picture file it loads into its
// picture (once, and not again after a failure), and its size in metres from the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureData.h"
#include "engine/services/StandardServices.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Scene.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace {

// Gives a test a live engine reading the "render" fixtures, while the settings file and the
// navmesh folder go to a temporary folder so runs leave nothing among the fixtures.
class SpriteRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerEngineKinds(host::registry());
    // The log and the texture cache are shared by the whole process, so both are emptied here;
    // otherwise lines or pictures from an earlier test would upset the counts and loads below.
    engine::Log::instance().clear();
    engine::clearTextureCache();
    engine::EngineOptions options;
    options.assets = std::filesystem::path(TARNQUIL_FIXTURES) / "render";
    options.storeFile = folder_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
  }
  void TearDown() override {
    engine_.reset();
    engine::clearTextureCache();
  }

  // Declared before engine_, so it is destroyed after it and the settings file's folder outlives
  // the engine using it.
  testsupport::TempFolder folder_{"sprites"};
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(SpriteRendererTest, ReadsItsFieldsAndLoadsItsPictureFile) {
  std::string error;
  ASSERT_TRUE(engine_->loadScene("sprites", &error)) << error;
  auto& sign = host::scene::find("Sign").component<host::SpriteRenderer>();
  EXPECT_FALSE(sign.material.lit) << "unlit and blended unless the scene says";
  EXPECT_TRUE(sign.material.transparent);
  auto& lit = host::scene::find("LitSign").component<host::SpriteRenderer>();
  EXPECT_TRUE(lit.material.lit);
  EXPECT_EQ(lit.material.color, host::Color(0.5f, 1, 1, 1));

  EXPECT_FALSE(sign.picture) << "the file is loaded when first shown";
  const host::Picture& shown = sign.shown();
  ASSERT_TRUE(shown);
  // Equality of handles shows that the sprite went through the shared cache and did not decode a
  // copy of its own.
  EXPECT_EQ(shown.texture, host::textures::load(host::Asset("pictures/quarters.png")));
  EXPECT_EQ(sign.picture, shown);
  EXPECT_EQ(sign.size(), glm::vec2(0.02f, 0.02f)) << "2 × 2 pixels at 100 per metre";

  // A picture set by code wins, sized by its rectangle and pixels per unit.
  sign.picture = host::Picture::create(host::Texture::create(64, 32), {0, 0, 48, 32}, {0, 0}, 16);
  // 48 / 16 = 3 and 32 / 16 = 2; the texture's full width of 64 plays no part.
  EXPECT_EQ(sign.size(), glm::vec2(3.0f, 2.0f));
  sign.picture = {};
  EXPECT_EQ(sign.size(), glm::vec2(0.02f, 0.02f)) << "back to the file once emptied";
}

TEST_F(SpriteRendererTest, APictureFileThatCannotBeDecodedIsLoggedOnceAndShowsNothing) {
  const testsupport::TempFolder assets{"sprite-assets"};
  std::filesystem::create_directories(assets.path() / "pictures");
  std::ofstream(assets.path() / "pictures" / "broken.png") << "not a picture";
  // The first engine must go before the second is built, since both use the same settings.db;
  // assigning over engine_ alone would construct the new one while the old still lived.
  engine_.reset();
  engine::EngineOptions options;
  options.assets = assets.path();
  options.storeFile = folder_.path() / "settings.db";
  engine_ = std::make_unique<engine::Engine>(options);
  // The failure is expected, so its line is kept out of the test output; the setting belongs to
  // the shared log and is put back at the end.
  engine::Log::instance().setEcho(false);

  host::Object object = host::scene::create("Sign");
  auto& sprite = object.addComponent<host::SpriteRenderer>();
  sprite.sprite = host::Asset("pictures/broken.png");
  // Asking repeatedly through both shown() and size() gives a forgotten failure several chances to
  // log again, yet one line is expected.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(sprite.shown());
    EXPECT_EQ(sprite.size(), glm::vec2(0.0f));
  }
  EXPECT_EQ(testsupport::logLinesContaining("broken.png"), 1);
  engine::Log::instance().setEcho(true);
}

}  // namespace
