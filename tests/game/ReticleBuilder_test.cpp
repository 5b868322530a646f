// The drawn crosshair: the texture ReticleBuilder paints, read back pixel by pixel; the setters'
// bounds and store writes; the out-of-range warning; the overlay it builds when the scene gives
// no image, and a scene's own preview image driven through bound widgets.
#include "game/menus/ReticleBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/Crosshair.h"
#include "game/state/StoreKeys.h"
#include "host/Scene.h"
#include "host/Widgets.h"

#include "LogLines.h"
#include "PlayerTestSupport.h"

namespace {

namespace keys = game::storekeys;
using game::Crosshair;
using game::ReticleBuilder;

constexpr host::Color kWhite{1, 1, 1, 1};
constexpr host::Color kClear{0, 0, 0, 0};
constexpr const char* kOutOfRange = "Crosshair box is out of range.";

// Inclusive pixel ranges of one painted rectangle.
struct Box {
  int x0, x1, y0, y1;
  bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class ReticleTest : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load("0");
  }
  // A generator on a new object of its own: it builds its overlay and draws at once.
  static ReticleBuilder& build() {
    return host::scene::create("Reticle").addComponent<ReticleBuilder>();
  }
  static host::Texture shown(const ReticleBuilder& reticle) {
    return reticle.m_CrosshairImage->picture.texture;
  }
  // Every pixel of the texture: the boxes' pixels in `color`, all others transparent black.
  static void expectPainted(const host::Texture& texture, const std::vector<Box>& boxes,
                            host::Color color, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < texture.height(); ++y)
      for (int x = 0; x < texture.width(); ++x) {
        bool painted = false;
        for (const Box& box : boxes) painted = painted || box.holds(x, y);
        if (texture.pixel(x, y) != (painted ? color : kClear) && ++wrong <= 5)
          ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") should be "
                        << (painted ? "painted" : "clear");
      }
    EXPECT_EQ(wrong, 0) << what;
  }
};

TEST_F(ReticleTest, TheTexturePaintsTheFourArmsAndNothingElse) {
  const struct {
    int size, thickness, gap, side, warnings;
    std::vector<Box> arms;
  } cases[] = {
      // The initial measures.
      {10, 5, 6, 32, 0, {{13, 17, 22, 31}, {22, 31, 13, 17}, {13, 17, 0, 9}, {0, 9, 13, 17}}},
      // a = −1: each arm's first row or column lands on the edge.
      {1, 7, 0, 7, 0, {{0, 5, 3, 3}, {3, 3, 0, 5}, {0, 5, 2, 2}, {2, 2, 0, 5}}},
      // Four one-pixel lines across the whole texture.
      {1, 6, 1, 6, 0, {{0, 5, 4, 4}, {4, 4, 0, 5}, {0, 5, 1, 1}, {1, 1, 0, 5}}},
      // Below the setters' bounds: the lower and left arms reach past the texture and are left
      // out, the upper and right ones are still drawn (clamped from −2 onto the edge).
      {10, 5, -6, 8, 2, {{1, 5, 0, 7}, {0, 7, 1, 5}}},
  };
  ReticleBuilder& reticle = build();
  for (const auto& c : cases) {
    Crosshair::size = c.size;
    Crosshair::thickness = c.thickness;
    Crosshair::gap = c.gap;
    engine::Log::instance().clear();
    reticle.GenerateCrosshair();
    const std::string what = "size " + std::to_string(c.size) + ", thickness " +
                             std::to_string(c.thickness) + ", gap " + std::to_string(c.gap);

    const host::Texture texture = shown(reticle);
    ASSERT_EQ(texture.width(), c.side) << what;
    ASSERT_EQ(texture.height(), c.side) << what;
    EXPECT_EQ(texture.filterMode(), host::FilterMode::Point) << what;
    EXPECT_EQ(texture.wrapMode(), host::WrapMode::Clamp) << what;
    EXPECT_FALSE(texture.mipmaps()) << what;
    expectPainted(texture, c.arms, kWhite, what);
    EXPECT_EQ(testsupport::logLinesContaining(kOutOfRange), c.warnings) << what;

    // The image is as large as the texture and shows all of it about its centre.
    const host::Picture& picture = reticle.m_CrosshairImage->picture;
    EXPECT_EQ(picture.rect, glm::vec4(0, 0, c.side, c.side)) << what;
    EXPECT_EQ(picture.pivot, glm::vec2(0.5f)) << what;
    EXPECT_EQ(host::ui::rectOf(reticle.m_CrosshairImage->object()).sizeDelta,
              glm::vec2(c.side, c.side))
        << what;
  }
}

TEST_F(ReticleTest, SettersBoundDrawAndStoreTheMeasure) {
  ReticleBuilder& reticle = build();
  const struct {
    void (ReticleBuilder::*setter)(float);
    float value;
    int* measure;
    keys::StoreKey<int> key;
    int expected;
  } cases[] = {
      {&ReticleBuilder::SetGap, -2, &Crosshair::gap, keys::kCrosshairGap, 0},
      {&ReticleBuilder::SetSize, 0, &Crosshair::size, keys::kCrosshairSize, 1},
      {&ReticleBuilder::SetThickness, 0, &Crosshair::thickness, keys::kCrosshairThickness, 1},
      {&ReticleBuilder::SetSize, -7, &Crosshair::size, keys::kCrosshairSize, 1},
      {&ReticleBuilder::SetGap, 12, &Crosshair::gap, keys::kCrosshairGap, 12},
      {&ReticleBuilder::SetThickness, 9, &Crosshair::thickness, keys::kCrosshairThickness, 9},
      {&ReticleBuilder::SetSize, 3, &Crosshair::size, keys::kCrosshairSize, 3},
  };
  for (const auto& c : cases) {
    const host::Texture before = shown(reticle);
    (reticle.*c.setter)(c.value);
    EXPECT_EQ(*c.measure, c.expected) << "set to " << c.value;
    EXPECT_EQ(keys::read(c.key, -100), c.expected) << "set to " << c.value;
    // Redrawn from the bounded measures.
    const host::Texture after = shown(reticle);
    EXPECT_NE(after, before) << "set to " << c.value;
    EXPECT_EQ(after.width(), Crosshair::SizeNeeded()) << "set to " << c.value;
  }
  EXPECT_EQ(reticle.GetSize(), 3);
  EXPECT_EQ(reticle.GetThickness(), 9);
  EXPECT_EQ(reticle.GetGap(), 12);
  EXPECT_EQ(testsupport::logLinesContaining(kOutOfRange), 0);
}

TEST_F(ReticleTest, AValueThatIsNotAWholeNumberChangesNothing) {
  ReticleBuilder& reticle = build();
  const struct {
    void (ReticleBuilder::*setter)(float);
    float value;
    const char* name;
  } cases[] = {
      {&ReticleBuilder::SetSize, 2.5f, "SetSize"},
      {&ReticleBuilder::SetThickness, -0.5f, "SetThickness"},
      {&ReticleBuilder::SetGap, 1e7f, "SetGap"},  // written with an exponent
  };
  for (const auto& c : cases) {
    const host::Texture before = shown(reticle);
    engine::Log::instance().clear();
    (reticle.*c.setter)(c.value);
    EXPECT_EQ(shown(reticle), before) << c.name << " redrew";
    EXPECT_EQ(Crosshair::size, 10);
    EXPECT_EQ(Crosshair::thickness, 5);
    EXPECT_EQ(Crosshair::gap, 6);
    EXPECT_EQ(testsupport::logLinesContaining(std::string("ReticleBuilder.") + c.name), 1);
  }
  for (auto key : {keys::kCrosshairSize, keys::kCrosshairThickness, keys::kCrosshairGap})
    EXPECT_EQ(keys::read(key, -100), -100) << key.text << " was stored";
}

TEST_F(ReticleTest, WithoutAnImageItBuildsACentredOverlayThatLetsPointersThrough) {
  ReticleBuilder& reticle = build();
  // Drawn at creation, before any frame.
  ASSERT_TRUE(shown(reticle));

  const host::Object canvas = host::scene::find("Crosshair Canvas");
  ASSERT_TRUE(canvas);
  EXPECT_FALSE(canvas.parent());
  ASSERT_NE(canvas.findComponent<host::Canvas>(), nullptr);
  const host::CanvasScaler& scaler = canvas.component<host::CanvasScaler>();
  EXPECT_EQ(scaler.uiScaleMode, host::ScaleMode::ConstantPixelSize);
  EXPECT_EQ(scaler.scaleFactor, 1.0f);

  const host::Object image = host::scene::find("Crosshair Image");
  ASSERT_TRUE(image);
  EXPECT_EQ(image.parent(), canvas);
  EXPECT_EQ(reticle.m_CrosshairImage.get(), image.findComponent<host::Image>());
  EXPECT_FALSE(reticle.m_CrosshairImage->raycastTarget);
  EXPECT_EQ(image.localPosition(), glm::vec3(0));

  frame();  // lays the widgets out on the 1280 × 720 headless screen
  const glm::vec4 rect = host::ui::rectOf(image).screenRect();
  EXPECT_EQ(rect, glm::vec4(640 - 16, 360 - 16, 32, 32));
}

TEST_F(ReticleTest, ASceneImageIsUsedAndBoundWidgetsDriveTheSetters) {
  load("reticle-preview");
  EXPECT_FALSE(host::scene::find("Crosshair Canvas")) << "an overlay was built beside the image";
  const ReticleBuilder& reticle = named("Reticle").component<ReticleBuilder>();
  const host::Image& preview = named("Preview").component<host::Image>();
  EXPECT_EQ(reticle.m_CrosshairImage.get(), &preview);
  ASSERT_EQ(preview.picture.texture.width(), 32);
  EXPECT_EQ(host::ui::rectOf(named("Preview")).sizeDelta, glm::vec2(32, 32));

  named("GapSlider").component<host::Slider>().setValue(9);
  EXPECT_EQ(Crosshair::gap, 9);
  EXPECT_EQ(keys::read(keys::kCrosshairGap, -100), 9);
  ASSERT_EQ(preview.picture.texture.width(), 38);

  // The channel form, redrawing: green off, the upper arm's tip turns magenta.
  named("NoGreen").component<host::Button>().click();
  EXPECT_EQ(reticle.GetColor(), host::Color(1, 0, 1, 1));
  EXPECT_EQ(preview.picture.texture.pixel(18, 37), host::Color(1, 0, 1, 1));

  // The whole colour, without redrawing: the picture stays as it was.
  const host::Texture before = preview.picture.texture;
  named("HalfRed").component<host::Button>().click();
  EXPECT_EQ(Crosshair::color, host::Color(0.5f, 0, 0, 1));
  EXPECT_EQ(preview.picture.texture, before);
  // Colours are not kept between runs.
  EXPECT_EQ(keys::read(keys::kCrosshairSize, -100), -100);
}

TEST_F(ReticleTest, SetColorByChannelSetsOneShareAndIgnoresUnknownChannels) {
  ReticleBuilder& reticle = build();
  using Channel = game::CrosshairColorChannel;
  reticle.SetColor(Channel::RED, 51, false);
  reticle.SetColor(Channel::ALPHA, 0, false);
  EXPECT_EQ(Crosshair::color, host::Color(0.2f, 1, 1, 0));
  const host::Texture before = shown(reticle);
  reticle.SetColor(static_cast<Channel>(4), 0, true);  // sets nothing, still redraws
  EXPECT_EQ(Crosshair::color, host::Color(0.2f, 1, 1, 0));
  EXPECT_NE(shown(reticle), before);
  reticle.SetColor(host::Color(0, 0, 1, 1), true);
  EXPECT_EQ(shown(reticle).pixel(15, 31), host::Color(0, 0, 1, 1));
}

}  // namespace
