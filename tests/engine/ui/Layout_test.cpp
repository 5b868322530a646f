// Widget rectangles: anchors, pivot, anchored position and size delta, under a canvas scaler,
// at several screen sizes.
#include "UiTestSupport.h"

namespace uitest {
namespace {

TEST(CanvasScaler, FactorFollowsTheScreenAgainstTheReference) {
  host::CanvasScaler scaler;
  EXPECT_FLOAT_EQ(scaler.factorFor({1920, 1080}), 1.0f);  // constant pixel size
  scaler.scaleFactor = 2;
  EXPECT_FLOAT_EQ(scaler.factorFor({1920, 1080}), 2.0f);
  scaler.uiScaleMode = host::ScaleMode::ScaleWithScreenSize;
  struct Case {
    glm::vec2 screen;
    float match, factor;
  };
  for (const Case& c : {Case{{800, 600}, 0, 1}, Case{{1600, 1200}, 0, 2}, Case{{1600, 600}, 0, 2},
                        Case{{1600, 600}, 1, 1}, Case{{1600, 1200}, 0.5f, 2},
                        // width twice, height the same: halfway in log space is √2
                        Case{{1600, 600}, 0.5f, std::sqrt(2.0f)}}) {
    scaler.matchWidthOrHeight = c.match;
    EXPECT_NEAR(scaler.factorFor(c.screen), c.factor, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
}

TEST_F(UiTest, AnchoredRectanglesAtThreeScreenSizes) {
  host::Object root = canvas({800, 600});
  // A bar along the top: full width less 20 on each side, 50 high, 10 below the top edge.
  host::Object bar = widget("Bar", root, {-40, 50}, {0, -10});
  auto& barRect = bar.component<host::RectTransform>();
  barRect.anchorMin = {0, 1};
  barRect.anchorMax = {1, 1};
  barRect.pivot = {0.5f, 1};
  // A 100 × 40 button in the bar's bottom-right corner, pivot there.
  host::Object button = widget("Button", bar, {100, 40}, {-5, 5});
  auto& buttonRect = button.component<host::RectTransform>();
  buttonRect.anchorMin = buttonRect.anchorMax = {1, 0};
  buttonRect.pivot = {1, 0};
  // A centred 200 × 100 panel, its local position as given.
  host::Object panel = widget("Panel", root, {200, 100}, {30, -20});

  root.component<host::CanvasScaler>().matchWidthOrHeight = 0.5f;
  struct Case {
    int width, height;
    float scale;  // 2 ^ (the mean of log2 of the width and height ratios)
  };
  for (const Case& c :
       {Case{800, 600, 1}, Case{1600, 1200, 2}, Case{1280, 720, std::sqrt(1.92f)}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    host::screen::setResolution(c.width, c.height, false);
    ui().layout();
    const float expectedScale = c.scale;
    const glm::vec2 size = glm::vec2(c.width, c.height) / expectedScale;
    expectRect(barRect.rect(), {20, size.y - 60, size.x - 40, 50});
    expectRect(buttonRect.rect(), {size.x - 20 - 5 - 100, size.y - 60 + 5, 100, 40});
    expectRect(panel.component<host::RectTransform>().rect(),
               {size.x / 2 + 30 - 100, size.y / 2 - 20 - 50, 200, 100});
    expectRect(panel.component<host::RectTransform>().screenRect(),
               panel.component<host::RectTransform>().rect() * expectedScale, 1e-2f);
  }
}

TEST_F(UiTest, LocalPositionIsTheAnchoredPositionAndSetSizeKeepsTheAnchors) {
  host::Object root = canvas();
  host::Object content = widget("Content", root, {300, 100});
  auto& rect = content.component<host::RectTransform>();
  rect.setAnchoredPosition({235, -116});
  EXPECT_EQ(content.localPosition(), glm::vec3(235, -116, 0));
  EXPECT_EQ(rect.anchoredPosition(), glm::vec2(235, -116));
  // Stretched across the parent's width, the size delta is what the size adds to it.
  rect.anchorMin = {0, 0.5f};
  rect.anchorMax = {1, 0.5f};
  ui().layout();
  rect.setSize({1500, 80});
  EXPECT_EQ(rect.sizeDelta, glm::vec2(1500 - 1280, 80));
  ui().layout();
  EXPECT_FLOAT_EQ(rect.rect().z, 1500);
}

TEST_F(UiTest, InactiveWidgetsAndCanvasesAreLeftOut) {
  host::Object root = canvas();
  host::Object shown = widget("Shown", root, {10, 10});
  host::Object hidden = widget("Hidden", root, {10, 10});
  hidden.setActive(false);
  ui().layout();
  EXPECT_GT(shown.component<host::RectTransform>().rect().z, 0);
  EXPECT_EQ(hidden.component<host::RectTransform>().rect().z, 0);
}

}  // namespace
}  // namespace uitest
