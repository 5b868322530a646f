// The headless display keeps what game code sets, so the runner behaves like the game.
#include "engine/render/Display.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/Screen.h"

namespace {

// Sets screen, cursor and frame rate values through the calls game code uses and reads them back
// from the shared headless display. The fixture resets that display before each test, so the
// defaults can be checked, and after it, so nothing set here reaches other tests. The last test
// needs no display and only checks where a screenshot name leads.
class HeadlessDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::headlessDisplay().reset(); }
  void TearDown() override { engine::headlessDisplay().reset(); }
};

TEST_F(HeadlessDisplayTest, KeepsWhatIsSet) {
  EXPECT_EQ(host::screen::width(), 1280);
  EXPECT_TRUE(host::cursor::visible());
  EXPECT_FALSE(host::cursor::locked());
  EXPECT_EQ(host::application::targetFrameRate(), 60);

  host::screen::setResolution(800, 600, true);
  host::cursor::setLocked(true);
  host::cursor::setVisible(false);
  host::application::setTargetFrameRate(120);
  EXPECT_EQ(host::screen::width(), 800);
  EXPECT_EQ(host::screen::height(), 600);
  EXPECT_TRUE(host::screen::fullScreen());
  EXPECT_TRUE(host::cursor::locked());
  EXPECT_FALSE(host::cursor::visible());
  EXPECT_EQ(host::application::targetFrameRate(), 120);

  // The zero width refuses the whole call, so the false for full screen is not taken over either.
  host::screen::setResolution(0, 600, false);  // ignored
  EXPECT_EQ(host::screen::width(), 800);
  EXPECT_TRUE(host::screen::fullScreen());
}

TEST_F(HeadlessDisplayTest, ModesAreSortedAndHoldTheDesktopMode) {
  const auto modes = host::screen::resolutions();
  ASSERT_FALSE(modes.empty());
  // Strictly less, so a mode listed twice fails, and so do two modes with the same number of
  // pixels.
  for (std::size_t i = 1; i < modes.size(); ++i)
    EXPECT_LT(modes[i - 1].width * modes[i - 1].height, modes[i].width * modes[i].height);
  EXPECT_NE(std::find(modes.begin(), modes.end(), host::screen::currentResolution()), modes.end());
}

TEST_F(HeadlessDisplayTest, ScreenshotsNeedAWindow) {
  EXPECT_FALSE(host::screen::captureScreenshot("shot.png"));
  EXPECT_FALSE(host::screen::captureScreenshot(""));
}

TEST(ScreenshotPath, RelativeNamesGoToTheScreenshotFolder) {
  EXPECT_EQ(engine::screenshotPath("/tmp/a.png"), std::filesystem::path("/tmp/a.png"));
  const auto relative = engine::screenshotPath("gunskin3.png");
  EXPECT_EQ(relative.filename(), "gunskin3.png");
  // Only the last folder's name is checked, which leaves open where that folder lies.
  EXPECT_EQ(relative.parent_path().filename(), "screenshots");
}

}  // namespace
