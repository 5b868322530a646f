#include "engine/render/Display.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "host/Log.h"

namespace engine {
namespace {
Display* gWindowDisplay = nullptr;
}  // namespace

Display::~Display() { release(); }

Display& Display::current() { return gWindowDisplay ? *gWindowDisplay : headlessDisplay(); }

void Display::makeCurrent() { gWindowDisplay = this; }

void Display::release() {
  if (gWindowDisplay == this) gWindowDisplay = nullptr;
}

HeadlessDisplay& headlessDisplay() {
  static HeadlessDisplay display;
  return display;
}

std::vector<host::screen::Resolution> HeadlessDisplay::modes() const {
  return {{800, 600, 60}, {1280, 720, 60}, {1366, 768, 60}, {1600, 900, 60}, {1920, 1080, 60}};
}

void HeadlessDisplay::setResolution(int width, int height, bool fullScreen) {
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

std::filesystem::path screenshotPath(std::string_view fileName) {
  const std::filesystem::path path(fileName);
  if (path.is_absolute()) return path;
  return paths::userDataFolder() / "screenshots" / path;
}

}  // namespace engine

// host::screen, host::cursor and host::application forward to the current display.
namespace host {

namespace screen {
int width() { return engine::Display::current().drawableSize().x; }
int height() { return engine::Display::current().drawableSize().y; }
Resolution currentResolution() { return engine::Display::current().currentMode(); }
std::vector<Resolution> resolutions() { return engine::Display::current().modes(); }
bool fullScreen() { return engine::Display::current().fullScreen(); }
void setFullScreen(bool fullScreen) { engine::Display::current().setFullScreen(fullScreen); }

void setResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1) {
    host::log::warning("screen resolution " + std::to_string(width) + " x " +
                       std::to_string(height) + " ignored: sides are at least 1 pixel");
    return;
  }
  engine::Display::current().setResolution(width, height, fullScreen);
}

bool captureScreenshot(std::string_view fileName) {
  if (fileName.empty()) {
    host::log::warning("a screenshot needs a file name");
    return false;
  }
  return engine::Display::current().captureScreenshot(engine::screenshotPath(fileName));
}
}  // namespace screen

namespace cursor {
void setLocked(bool locked) {
  engine::Display& display = engine::Display::current();
  const bool freed = display.cursorLocked() && !locked;
  display.setCursorLocked(locked);
  // The hidden pointer rested wherever it was while the view owned it, perhaps on a button of
  // the screen that frees it (the death screen): a freed pointer starts at the middle instead.
  if (freed)
    if (engine::Engine* running = engine::Engine::current())
      running->input().setPointerPosition(glm::vec2(display.drawableSize()) * 0.5f);
}
bool locked() { return engine::Display::current().cursorLocked(); }
void setVisible(bool visible) { engine::Display::current().setCursorVisible(visible); }
bool visible() { return engine::Display::current().cursorVisible(); }
}  // namespace cursor

namespace application {
void setTargetFrameRate(int framesPerSecond) {
  engine::Display::current().setTargetFrameRate(framesPerSecond);
}
int targetFrameRate() { return engine::Display::current().targetFrameRate(); }
}  // namespace application

}  // namespace host
