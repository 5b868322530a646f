// Widgets drawn over the scene in a real window: an image filled halfway and a label in two
// colours, read back from a screenshot.
#include <fstream>
#include <iterator>

#include "host/Scene.h"
#include "host/Screen.h"
#include "host/Widgets.h"

#include "WindowTestSupport.h"

namespace rendertest {
namespace {

engine::Image screenshot(WindowTest& test, const std::filesystem::path& file) {
  engine::Image image;
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::string error;
  EXPECT_TRUE(engine::decodeImage(bytes, image, error)) << error;
  return image;
}

TEST_F(WindowTest, AnImageFilledHalfwayAndATwoColourLabel) {
  loadScene("clear");
  host::Object canvas = host::scene::create("Canvas");
  canvas.addComponent<host::Canvas>();
  // The image: 80 × 30 canvas units in the lower half, red, filled to one half.
  host::Object bar = host::scene::create("Bar", canvas);
  host::ui::rectOf(bar).sizeDelta = {80, 30};
  bar.setLocalPosition({0, -30, 0});
  auto& image = bar.addComponent<host::Image>();
  image.color = {1, 0, 0, 1};
  image.fillAmount = 0.5f;
  // The label: two words in two colours across the upper half.
  host::Object text = host::scene::create("Text", canvas);
  host::ui::rectOf(text).sizeDelta = {150, 40};
  text.setLocalPosition({0, 30, 0});
  auto& label = text.addComponent<host::Label>();
  label.text = "<#00FF00>GGG <#FFFF00>YYY";
  label.fontSize = 28;
  label.alignment = host::TextAlignment::Center;

  testsupport::TempFolder folder("widgets");
  const auto file = folder.path() / "widgets.png";
  ASSERT_TRUE(host::screen::captureScreenshot(file.string()));
  frame();
  const engine::Image shot = screenshot(*this, file);
  ASSERT_EQ(shot.width, kWidth);

  // The bar spans x 40..120 at y 15..45: red on its left half, the clear colour on its right.
  const glm::ivec4 clear(51, 102, 153, 255);
  EXPECT_EQ(pixelAt(shot, 50, 30), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(pixelAt(shot, 78, 30), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(pixelAt(shot, 82, 30), clear);
  EXPECT_EQ(pixelAt(shot, 110, 30), clear);

  // The label: green glyph pixels left of the middle, yellow ones right of it, none swapped.
  int green = 0, yellow = 0, misplaced = 0;
  for (int y = 70; y < 110; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const glm::ivec4 p = pixelAt(shot, x, y);
      const bool isGreen = p.g > 200 && p.r < 80 && p.b < 80;
      const bool isYellow = p.r > 200 && p.g > 200 && p.b < 80;
      green += isGreen;
      yellow += isYellow;
      misplaced += (isGreen && x > kWidth / 2) || (isYellow && x < kWidth / 2);
    }
  EXPECT_GT(green, 20);
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(misplaced, 0);
}

}  // namespace
}  // namespace rendertest
