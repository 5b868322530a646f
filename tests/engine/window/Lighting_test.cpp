// The sun's shadows, the quality setting that turns them off, and the sky a camera clears to.
#include "host/Render.h"

#include "WindowTestSupport.h"

namespace rendertest {
namespace {

// A box on a floor seen from straight above (+x to the right), the sun shining down at 45°
// toward +x: its shadow lies on the floor right of the box.
class ShadowTest : public WindowTest {
 protected:
  void TearDown() override {
    renderer().setQuality(engine::GlRenderer::Quality::High);
    WindowTest::TearDown();
  }
  // The floor 1.1 m left and right of the box's middle.
  std::pair<glm::ivec4, glm::ivec4> floorBesideTheBox() {
    const engine::Image image = frame();
    return {pixelAt(image, kWidth / 2 - 19, kHeight / 2),
            pixelAt(image, kWidth / 2 + 19, kHeight / 2)};
  }
};

TEST_F(ShadowTest, ABoxShadowsTheFloorAwayFromTheSunAndLowQualityDrawsNone) {
  loadScene("shadow");
  EXPECT_EQ(renderer().quality(), engine::GlRenderer::Quality::High);
  const auto [sunSide, farSide] = floorBesideTheBox();
  // Sunlit: 0.6 × (ambient + 0.8 × cos 45°); shaded, the ambient alone.
  EXPECT_GT(brightness(sunSide), brightness(farSide) + 150) << sunSide.r << " " << farSide.r;
  const glm::vec4 ambient = engine().sceneSettings().ambientColor;
  EXPECT_NEAR(farSide.r, 0.6 * ambient.r * 1.2 * 255, 4);  // a floor looks up at the sky

  renderer().setQuality(engine::GlRenderer::Quality::Low);
  const auto [left, right] = floorBesideTheBox();
  EXPECT_NEAR(brightness(left), brightness(right), 3);
  EXPECT_NEAR(brightness(right), brightness(sunSide), 3);
}

TEST_F(WindowTest, TheSkyRisesFromTheSceneSkyColourToTheCameraBackground) {
  loadScene("clear");  // nothing but the sky, looking at the horizon
  host::Camera& camera = *host::render::mainCamera();
  camera.clearFlags = host::ClearMode::Sky;
  const glm::vec4 sky = engine().sceneSettings().skyColor;
  const glm::vec4 overhead = camera.backgroundColor;  // a deeper blue than the sky colour
  engine::Image image = frame();
  const glm::ivec4 horizon = pixelAt(image, kWidth / 2, kHeight / 2 - 2);
  const glm::ivec4 top = pixelAt(image, kWidth / 2, kHeight - 1);
  EXPECT_NEAR(horizon.r, sky.r * 255, 2);
  EXPECT_NEAR(horizon.b, sky.b * 255, 2);
  // Toward the background colour, most of the way at the top of a 60° view.
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_LT(top[c], horizon[c] - 40);
    EXPECT_GT(top[c], overhead[c] * 255);
  }

  // A red background (the player's health tint) turns the sky red overhead.
  camera.backgroundColor = {1, 0, 0, 0};
  image = frame();
  const glm::ivec4 red = pixelAt(image, kWidth / 2, kHeight - 1);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 90);
  EXPECT_LT(red.b, 90);
  EXPECT_NEAR(pixelAt(image, kWidth / 2, kHeight / 2 - 2).g, sky.g * 255, 2);
}

// The player's camera clears to a solid colour that its health sets every frame; shaded as a
// sky, that colour stands at the horizon and rises to itself times the shade overhead, so full
// health gives white to blue and a low one red to a darker red.
TEST_F(WindowTest, ASolidColourShadedAsASkyRisesToItsTintedSelf) {
  loadScene("clear");
  host::Camera& camera = *host::render::mainCamera();
  camera.clearFlags = host::ClearMode::SolidColor;
  camera.skyShade = {0.4f, 0.6f, 1.0f, 1.0f};
  struct Case {
    glm::vec4 background;
  };
  for (const Case& c : {Case{{1, 1, 1, 0}}, Case{{1, 0.3f, 0.3f, 0}}}) {
    camera.backgroundColor = c.background;
    const engine::Image image = frame();
    const glm::ivec4 horizon = pixelAt(image, kWidth / 2, kHeight / 2 - 2);
    const glm::ivec4 top = pixelAt(image, kWidth / 2, kHeight - 1);
    for (int ch = 0; ch < 3; ++ch) {
      SCOPED_TRACE(testing::Message() << "background " << c.background[0] << ", " << c.background[1]
                                      << " channel " << ch);
      EXPECT_NEAR(horizon[ch], c.background[ch] * 255, 3);
      const float overhead = c.background[ch] * camera.skyShade[ch] * 255;
      EXPECT_LE(top[ch], horizon[ch]);
      EXPECT_GE(top[ch], overhead - 2);
      // Most of the way there at the top of a 60° view.
      if (camera.skyShade[ch] < 1) {
        EXPECT_LT(top[ch], horizon[ch] - (horizon[ch] - overhead) / 2);
      }
    }
  }
  // No shade: one flat colour, top to bottom.
  camera.skyShade.a = 0.0f;
  camera.backgroundColor = {1, 0.3f, 0.3f, 0};
  const engine::Image flat = frame();
  EXPECT_EQ(pixelAt(flat, kWidth / 2, kHeight - 1), pixelAt(flat, kWidth / 2, kHeight / 2 - 2));
}

}  // namespace
}  // namespace rendertest
