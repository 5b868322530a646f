// The screen as host::screen, host::cursor and host::application see it. The window attached to
// the running engine is the display; without one the headless display keeps whatever was set
// and reports a fixed set of modes, so game code behaves the same in the runner as in the game.
#pragma once

#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

#include "host/Screen.h"

namespace engine {

class Engine;

class Display {
 public:
  static constexpr int kDefaultFrameRate = 60;

  virtual ~Display() = default;

  // Pixels of the area drawn into.
  virtual glm::ivec2 drawableSize() const = 0;
  virtual host::screen::Resolution currentMode() const = 0;
  // Smallest first, each size and rate once.
  virtual std::vector<host::screen::Resolution> modes() const = 0;
  virtual bool fullScreen() const = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  // Sizes already checked to be at least 1.
  virtual void setResolution(int width, int height, bool fullScreen) = 0;
  virtual void setCursorLocked(bool locked) = 0;
  virtual bool cursorLocked() const = 0;
  virtual void setCursorVisible(bool visible) = 0;
  virtual bool cursorVisible() const = 0;
  // Queues a PNG of the next drawn frame; false (and a log line) when nothing is drawn.
  virtual bool captureScreenshot(const std::filesystem::path& file) = 0;

  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }

 private:
  int targetFrameRate_ = kDefaultFrameRate;
};

// No window: the values set are kept, the modes are a fixed list of common ones.
class HeadlessDisplay : public Display {
 public:
  static constexpr host::screen::Resolution kDesktop{1920, 1080, 60};

  glm::ivec2 drawableSize() const override { return size_; }
  host::screen::Resolution currentMode() const override { return desktop_; }
  std::vector<host::screen::Resolution> modes() const override;
  bool fullScreen() const override { return fullScreen_; }
  void setFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  void setResolution(int width, int height, bool fullScreen) override;
  void setCursorLocked(bool locked) override { cursorLocked_ = locked; }
  bool cursorLocked() const override { return cursorLocked_; }
  void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
  bool cursorVisible() const override { return cursorVisible_; }
  bool captureScreenshot(const std::filesystem::path& file) override;

  // A recorded run's screen, which a replay without a window shows the game instead: its size,
  // full-screen state, the display's mode and modes (kept in the order given).
  void setRecorded(int width, int height, bool fullScreen, host::screen::Resolution desktop,
                   std::vector<host::screen::Resolution> modes);
  // Back to the start values (tests, the end of a replay).
  void reset();

 private:
  host::screen::Resolution desktop_ = kDesktop;
  std::vector<host::screen::Resolution> recordedModes_;  // empty: the fixed list
  glm::ivec2 size_{1280, 720};
  bool fullScreen_ = false;
  bool cursorLocked_ = false;
  bool cursorVisible_ = true;
};

HeadlessDisplay& headlessDisplay();

// The engine's attached window, or the headless display when it has none (or `engine` is null:
// no engine runs).
Display& displayOf(const Engine* engine);

// Where a screenshot named by game code goes: absolute paths as they are, anything else in the
// screenshot folder of the user's data folder.
std::filesystem::path screenshotPath(std::string_view fileName);

}  // namespace engine
