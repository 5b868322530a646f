/*
 * Chooses which display answers screen, cursor and frame-rate calls, and implements the windowless
 * one. The host functions look the display up again on each call, so a window attached or removed
 * takes effect at once. The headless display is one shared object whose settings last until they
 * are changed or reset. Resolution and screenshot names are checked in the host functions, before
 * the display sees them.
 */
#include "engine/render/Display.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "host/Log.h"

namespace engine {
Display& displayOf(const Engine* engine) {
  Display* window = engine ? engine->window() : nullptr;
  return window ? *window : headlessDisplay();
}

HeadlessDisplay& headlessDisplay() {
  // Built at the first call and kept until the program ends, so references to it stay valid, even
  // across reset(), which assigns into the same object.
  static HeadlessDisplay display;
  return display;
}

std::vector<host::screen::Resolution> HeadlessDisplay::modes() const {
  // A recorded list replaces the fixed one whole and is returned in its recorded order, without
  // sorting or removing repeats.
  if (!recordedModes_.empty()) return recordedModes_;
  return {{800, 600, 60}, {1280, 720, 60}, {1366, 768, 60}, {1600, 900, 60}, {1920, 1080, 60}};
}

void HeadlessDisplay::setRecorded(int width, int height, bool fullScreen,
                                  host::screen::Resolution desktop,
                                  std::vector<host::screen::Resolution> modes) {
  // A size with a side of 0 or less is ignored and the current one stays; the other values are
  // taken regardless.
  if (width > 0 && height > 0) size_ = {width, height};
  fullScreen_ = fullScreen;
  desktop_ = desktop;
  recordedModes_ = std::move(modes);
}

void HeadlessDisplay::setResolution(int width, int height, bool fullScreen) {
  // The desktop mode is left alone: after setting 800 x 600, host::screen::width() gives 800 while
  // currentResolution() still reports 1920 x 1080 unless another was recorded.
  size_ = {width, height};
  fullScreen_ = fullScreen;
}

bool HeadlessDisplay::captureScreenshot(const std::filesystem::path& file) {
  host::log::warning("no screenshot of " + file.string() + ": nothing is drawn without a window");
  return false;
}

void HeadlessDisplay::reset() {
  *this = HeadlessDisplay();
  setTargetFrameRate(kDefaultFrameRate);
}

// "run.png" becomes "screenshots/run.png" under the user's data folder. The folder is not created
// here.
std::filesystem::path screenshotPath(std::string_view fileName) {
  const std::filesystem::path path(fileName);
  if (path.is_absolute()) return path;
  return paths::userDataFolder() / "screenshots" / path;
}

}  // namespace engine

// host::screen, host::cursor and host::application forward to the running engine's display.
namespace host {
namespace {
engine::Display& display() { return engine::displayOf(engine::Engine::running()); }
}  // namespace

namespace screen {
int width() { return display().drawableSize().x; }
int height() { return display().drawableSize().y; }
Resolution currentResolution() { return display().currentMode(); }
std::vector<Resolution> resolutions() { return display().modes(); }
bool fullScreen() { return display().fullScreen(); }
void setFullScreen(bool fullScreen) { display().setFullScreen(fullScreen); }

void setResolution(int width, int height, bool fullScreen) {
  // Display::setResolution relies on this check and does not repeat it.
  if (width < 1 || height < 1) {
    host::log::warning("screen resolution " + std::to_string(width) + " x " +
                       std::to_string(height) + " ignored: sides are at least 1 pixel");
    return;
  }
  display().setResolution(width, height, fullScreen);
}

bool captureScreenshot(std::string_view fileName) {
  // An empty name would otherwise resolve to the screenshot folder itself.
  if (fileName.empty()) {
    host::log::warning("a screenshot needs a file name");
    return false;
  }
  return display().captureScreenshot(engine::screenshotPath(fileName));
}
}  // namespace screen

namespace cursor {
void setLocked(bool locked) {
  engine::Display& display = host::display();
  // Read before the new state is stored, since afterwards the old one is gone. Unlocking a pointer
  // that is already free gives false, so its position is left alone; a freed one in a 1280 x 720
  // area moves to (640, 360).
  const bool freed = display.cursorLocked() && !locked;
  display.setCursorLocked(locked);
  // The hidden pointer rested wherever it was while the view owned it, perhaps on a button of
  // the screen that frees it (the death screen): a freed pointer starts at the middle instead.
  if (freed)
    if (engine::Engine* running = engine::Engine::running())
      running->input().setPointerPosition(glm::vec2(display.drawableSize()) * 0.5f);
}
bool locked() { return display().cursorLocked(); }
void setVisible(bool visible) { display().setCursorVisible(visible); }
bool visible() { return display().cursorVisible(); }
}  // namespace cursor

namespace application {
void setTargetFrameRate(int framesPerSecond) { display().setTargetFrameRate(framesPerSecond); }
int targetFrameRate() { return display().targetFrameRate(); }
}  // namespace application

}  // namespace host
