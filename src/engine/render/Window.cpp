/*
 * Opens an SDL window with its OpenGL context and answers for the display behind it: size, modes,
 * full screen, cursor. Window::open builds the object in stages and the destructor undoes
 * whichever stages were reached. The size for windowed use is remembered separately, fed by resize
 * events and by setResolution, so leaving full screen can restore it. Screenshot requests only
 * queue up here until they are taken for drawing.
 */
#include "engine/render/Window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "host/Log.h"

namespace engine {

namespace {
// Call it straight after the SDL call that failed, since a later one may replace the error text.
std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }
}  // namespace

// A variable that is set but empty counts as not set.
bool Window::displayAvailable() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The half-built window is owned from the start, so each early return runs the destructor, which
// releases just what was made so far.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  std::unique_ptr<Window> window(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = sdlError("cannot start the video system");
    return nullptr;
  }
  // Set only after success, so the destructor does not quit a subsystem that never started.
  window->videoStarted_ = true;
  // The attributes must be in place before the window and context are created, as SDL reads them
  // then.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // No high-DPI drawable: pointer positions (window coordinates) and pixels stay one scale.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->windowedSize_ = {std::max(1, options.width), std::max(1, options.height)};
  window->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       window->windowedSize_.x, window->windowedSize_.y, flags);
  if (!window->window_) {
    error = sdlError("cannot open a window");
    return nullptr;
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) {
    error = sdlError("cannot make an OpenGL 3.3 core context");
    return nullptr;
  }
  // epoxy gives major * 10 + minor, so 3.3 is 33 and a driver at 21 is reported as 2.1.
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10) + "; the game needs 3.3";
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);  // the frame limiter paces frames, not the monitor
  host::log::info(std::string("window open: ") + SDL_GetCurrentVideoDriver() + ", OpenGL " +
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return window;
}

// Reverse order of opening: the context goes before its window, and both before the video system.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

// Sizes reported in full screen are ignored, or they would overwrite the one to go back to.
void Window::handleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
      !fullScreen())
    windowedSize_ = {event.window.data1, event.window.data2};
}

// Swapping empties the queue, so each request is handed out once.
std::vector<std::filesystem::path> Window::takeScreenshotRequests() {
  std::vector<std::filesystem::path> out;
  out.swap(screenshots_);
  return out;
}

// At least 1 by 1, so callers may divide by either side.
glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

// SDL answers a negative number on failure; the first display stands in.
int Window::displayIndex() const { return std::max(0, SDL_GetWindowDisplayIndex(window_)); }

// The desktop's mode, which can differ from the one a full-screen window has switched to.
host::screen::Resolution Window::currentMode() const {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(displayIndex(), &mode) != 0) return {};
  return {mode.w, mode.h, mode.refresh_rate};
}

std::vector<host::screen::Resolution> Window::modes() const {
  std::vector<host::screen::Resolution> out;
  const int count = SDL_GetNumDisplayModes(displayIndex());
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(displayIndex(), i, &mode) == 0)
      out.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  // The list has at least one entry, even when SDL reports no modes.
  if (out.empty()) out.push_back(currentMode());
  // Orders by area, then width, then refresh rate: 1280 by 720 comes before 1920 by 1080. Equal
  // area and width mean equal height, so duplicates end up side by side, which unique needs.
  auto key = [](const host::screen::Resolution& r) {
    return std::tuple(r.width * r.height, r.width, r.refreshRate);
  };
  std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool Window::fullScreen() const {
  // SDL's desktop full-screen flag contains this bit as well, so both kinds of full screen count.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFullScreen(bool fullScreen) {
  if (fullScreen == this->fullScreen()) return;
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    host::log::warning(sdlError("cannot change full screen"));
  // The remembered size is applied only once the window has left full screen.
  if (!fullScreen) SDL_SetWindowSize(window_, windowedSize_.x, windowedSize_.y);
}

// The size is remembered even when going full screen, so a later setFullScreen(false) returns to a
// window of that size.
void Window::setResolution(int width, int height, bool fullScreen) {
  windowedSize_ = {width, height};
  if (fullScreen) {
    // A real mode change at that size (the closest the display has), not a stretched desktop.
    SDL_DisplayMode wanted{}, closest{};
    wanted.w = width;
    wanted.h = height;
    // SDL gives null when no mode is large enough; the desktop's mode is used then.
    if (SDL_GetClosestDisplayMode(displayIndex(), &wanted, &closest)) {
      SDL_SetWindowDisplayMode(window_, &closest);
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
        host::log::warning(sdlError("cannot go full screen"));
      return;
    }
    host::log::warning("the display has no mode near " + std::to_string(width) + " x " +
                       std::to_string(height) + "; full screen at the desktop's mode");
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowSize(window_, width, height);
}

void Window::setCursorLocked(bool locked) {
  // True only on the change from locked to free, so unlocking twice does not move the pointer
  // again.
  const bool freed = cursorLocked_ && !locked;
  cursorLocked_ = locked;
  // Relative mode keeps the pointer in the window and reports motion beyond its edges.
  if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
    SDL_SetWindowGrab(window_, locked ? SDL_TRUE : SDL_FALSE);
  if (freed) {
    // Leaving relative mode puts the pointer back where it was hidden; it appears at the middle.
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_WarpMouseInWindow(window_, width / 2, height / 2);
  }
}

void Window::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// True means queued, not written.
bool Window::captureScreenshot(const std::filesystem::path& file) {
  screenshots_.push_back(file);
  return true;
}

}  // namespace engine
