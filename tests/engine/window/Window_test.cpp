// The window as the display behind host::screen and host::cursor.
#include <algorithm>

#include "host/Screen.h"

#include "WindowTestSupport.h"

namespace rendertest {
namespace {

// The window is shared by every test in the program and outlives this one, so the size and the
// cursor are put back after each change.
TEST_F(WindowTest, ScreenCallsReachTheWindow) {
  loadScene("clear");
  EXPECT_EQ(host::screen::width(), kWidth);
  EXPECT_EQ(host::screen::height(), kHeight);

  // A new size is drawn at once, at that size.
  host::screen::setResolution(200, 100, false);
  EXPECT_EQ(host::screen::width(), 200);
  const engine::Image resized = frame();
  EXPECT_EQ(resized.width, 200);
  EXPECT_EQ(resized.height, 100);
  // Pixel (199, 99) is the top-right corner and lies past the old 160 columns, so the clear colour
  // there shows that the drawing grew too, not just the reported size.
  EXPECT_EQ(pixelAt(resized, 199, 99), glm::ivec4(51, 102, 153, 255));
  host::screen::setResolution(kWidth, kHeight, false);
  EXPECT_EQ(frame().width, kWidth);

  const auto modes = host::screen::resolutions();
  ASSERT_FALSE(modes.empty());
  // Ordered by area alone: modes with equal areas may come in either order.
  EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
    return a.width * a.height < b.width * b.height;
  }));
  const host::screen::Resolution desktop = host::screen::currentResolution();
  EXPECT_GT(desktop.width, 0);
  EXPECT_GT(desktop.height, 0);

  host::cursor::setVisible(false);
  host::cursor::setLocked(true);
  EXPECT_FALSE(host::cursor::visible());
  EXPECT_TRUE(host::cursor::locked());
  host::cursor::setLocked(false);
  host::cursor::setVisible(true);
  EXPECT_FALSE(host::cursor::locked());

  host::application::setTargetFrameRate(120);
  // Read from the window itself, which shows that the host call got through.
  EXPECT_EQ(window().targetFrameRate(), 120);
}

TEST_F(WindowTest, FullScreenAndBackKeepsTheWindowedSize) {
  loadScene("clear");
  host::screen::setFullScreen(true);
  EXPECT_TRUE(host::screen::fullScreen());
  host::screen::setFullScreen(false);
  EXPECT_FALSE(host::screen::fullScreen());
  // No size is set on the way back, so 160 × 120 must have survived full screen.
  EXPECT_EQ(host::screen::width(), kWidth);
  EXPECT_EQ(host::screen::height(), kHeight);
}

}  // namespace
}  // namespace rendertest
